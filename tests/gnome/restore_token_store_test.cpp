/*
 * Checks how a restore token is kept on disk: who may read it, how it is replaced and removed,
 * which file contents are accepted, and where a user's file lives. Most tests share a fixture that
 * points a store at a path inside a temporary folder, then compare what the store loads with the
 * real file system. The tests of the user's location instead set environment variables for one
 * scope and look only at the path chosen.
 */
#include "platform/wayland/gnome/restore_token_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "tests/gnome/scoped_variable.h"
#include "tests/support/working_folder.h"

namespace vellumar::testing {

using namespace vellumar::gnome;
namespace {

namespace fs = std::filesystem;

// The mask drops the file type bits, so the result compares directly with values such as 0600. A
// failed stat is reported with the path and gives 0, because status starts zeroed.
mode_t Mode(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// The stream is a temporary, closed at the end of the statement, so the text is in the file before
// the store reads it.
void Write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

class RestoreTokenStoreTest : public ::testing::Test {
protected:
    vellumar::testing::TemporaryFolder folder_{"vellumar-token-"};
    // The fixture makes neither of these two folders, so a first Save has to create both. The
    // member order matters: the path is built from folder_, and the store from the path.
    fs::path file_ = folder_.Path() / "config" / "vellumar10" / "gnome-restore-token";
    RestoreTokenStore store_{file_};
};

TEST_F(RestoreTokenStoreTest, KeepsTheTokenForItsOwnerAlone) {
    store_.Save("2b1c9f6e-7d1a-4c55-9f3e-0d2a6b8e1f00");
    EXPECT_EQ(store_.Load(), "2b1c9f6e-7d1a-4c55-9f3e-0d2a6b8e1f00");
    EXPECT_EQ(Mode(file_), 0600u);
    EXPECT_EQ(Mode(file_.parent_path()), 0700u);
    EXPECT_EQ(Mode(file_.parent_path().parent_path()), 0700u);
}

TEST_F(RestoreTokenStoreTest, ANewTokenReplacesTheOldWholeAndLeavesNothingBeside) {
    store_.Save("first-token");
    store_.Save("second-token");
    EXPECT_EQ(store_.Load(), "second-token");
    int files = 0;
    // A temporary or backup file left by the second Save would fail the path check and raise the
    // count to 2.
    for (const auto& entry : fs::directory_iterator(file_.parent_path())) {
        ++files;
        EXPECT_EQ(entry.path(), file_);
    }
    EXPECT_EQ(files, 1);
}

TEST_F(RestoreTokenStoreTest, ForgettingRemovesTheToken) {
    store_.Save("a-token");
    store_.Forget();
    EXPECT_FALSE(fs::exists(file_));
    // After Forget, Load gives the same empty string as for a file that was never there.
    EXPECT_EQ(store_.Load(), "");
}

// One file as found on disk and the token expected from it. No contents means the file is not
// created at all, which differs from an empty one; an empty loads means the contents are refused.
struct KeptFile {
    const char* name;
    std::optional<std::string> contents;
    const char* loads;
};

// GoogleTest finds this by argument type and shows the case's name in its messages instead of the
// raw bytes.
void PrintTo(const KeptFile& c, std::ostream* out) { *out << c.name; }

class RestoreTokenStoreLoad : public RestoreTokenStoreTest, public ::testing::WithParamInterface<KeptFile> {};

TEST_P(RestoreTokenStoreLoad, GivesOnlyWhatAPortalCouldHaveHandedOut) {
    fs::create_directories(file_.parent_path());
    if (GetParam().contents) Write(file_, *GetParam().contents);
    EXPECT_EQ(store_.Load(), GetParam().loads);
}

// One closing newline is optional and is not part of the token. A space, a control character, a
// byte outside ASCII or a length of 5000 makes the whole file count as no token, rather than being
// trimmed or cut.
INSTANTIATE_TEST_SUITE_P(Files, RestoreTokenStoreLoad,
                         ::testing::Values(KeptFile{"Missing", std::nullopt, ""},
                                           KeptFile{"Empty", std::string(""), ""},
                                           KeptFile{"WithItsNewline", std::string("token-1\n"), "token-1"},
                                           KeptFile{"WithoutANewline", std::string("token-1"), "token-1"},
                                           KeptFile{"WithASpace", std::string("token 1\n"), ""},
                                           KeptFile{"WithAControlCharacter", std::string("token\x01\n"), ""},
                                           KeptFile{"NotAscii", std::string("t\xc3\xa9ken\n"), ""},
                                           KeptFile{"TooLong", std::string(5000, 'a'), ""}),
                         [](const ::testing::TestParamInfo<KeptFile>& info) {
                             return std::string(info.param.name);
                         });

// The link's target holds a well-formed token, so an empty result can come only from refusing the
// link, not from the contents.
TEST_F(RestoreTokenStoreTest, ALinkInPlaceOfTheFileIsNotFollowed) {
    fs::create_directories(file_.parent_path());
    const fs::path elsewhere = folder_.Path() / "elsewhere";
    Write(elsewhere, "token-from-elsewhere\n");
    fs::create_symlink(elsewhere, file_);
    EXPECT_EQ(store_.Load(), "");
}

TEST_F(RestoreTokenStoreTest, WhatCannotBeKeptIsSaidInOneSentence) {
    // A plain file takes the name of the folder Save needs, so the folders cannot be made and the
    // failure is certain, even when the test runs as root.
    Write(folder_.Path() / "config", "a file where the folder should be");
    try {
        store_.Save("token-1");
        FAIL() << "no failure";
    } catch (const std::runtime_error& failure) {
        const std::string sentence = failure.what();
        EXPECT_NE(sentence.find("could not be kept"), std::string::npos) << sentence;
        EXPECT_EQ(sentence.back(), '.');
    }
    EXPECT_THROW(store_.Save("not a token"), std::runtime_error);
}

// The two variables, where nothing means unset, and the path expected from them; no file means
// that no store can be made.
struct UserFolders {
    const char* name;
    std::optional<std::string> config_home;
    std::optional<std::string> home;
    std::optional<std::string> file;
};

void PrintTo(const UserFolders& c, std::ostream* out) { *out << c.name; }

class RestoreTokenStoreForUser : public ::testing::TestWithParam<UserFolders> {};

TEST_P(RestoreTokenStoreForUser, LivesInTheConfigurationFolder) {
    const vellumar::testing::ScopedVariable config("XDG_CONFIG_HOME", GetParam().config_home);
    const vellumar::testing::ScopedVariable home("HOME", GetParam().home);
    const auto store = RestoreTokenStore::ForUser();
    // This must stop the test on a mismatch, because the expected path is dereferenced below
    // whenever a store exists.
    ASSERT_EQ(store.has_value(), GetParam().file.has_value());
    if (store) {
        EXPECT_EQ(store->File(), fs::path(*GetParam().file));
    }
}

// An absolute XDG_CONFIG_HOME wins over HOME. A relative one is passed over as if unset, so "cfg"
// with "/home/a" leads to /home/a/.config.
INSTANTIATE_TEST_SUITE_P(
    Folders, RestoreTokenStoreForUser,
    ::testing::Values(UserFolders{"ConfigHome", std::string("/cfg"), std::string("/home/a"),
                                  std::string("/cfg/vellumar10/gnome-restore-token")},
                      UserFolders{"RelativeConfigHome", std::string("cfg"), std::string("/home/a"),
                                  std::string("/home/a/.config/vellumar10/gnome-restore-token")},
                      UserFolders{"OnlyHome", std::nullopt, std::string("/home/a"),
                                  std::string("/home/a/.config/vellumar10/gnome-restore-token")},
                      UserFolders{"Neither", std::nullopt, std::nullopt, std::nullopt}),
    [](const ::testing::TestParamInfo<UserFolders>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vellumar::testing
