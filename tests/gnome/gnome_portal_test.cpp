#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/gnome/eventually.h"
#include "tests/gnome/gnome_fixture.h"
#include "tests/gnome/portal_stand_in_process.h"
#include "tests/gnome/scoped_variable.h"
#include "tests/support/working_folder.h"

namespace vellumar::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Gives the first line without its newline, so a token compares equal with or without one at the
// end. A file that cannot be read gives an empty string.
std::string Contents(const fs::path& path) {
    std::ifstream file(path);
    std::string text;
    std::getline(file, text);
    return text;
}

mode_t Mode(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    // The mask drops the file type and keeps the permission bits: a regular file with st_mode
    // 0100600 gives 0600.
    return status.st_mode & 07777;
}

// The stand-in portal on the bus, and a configuration folder of the test's own.
class GnomePortal : public ::testing::Test {
protected:
    // StartPortal must have run before, because the failure message reads the log through portal_.
    // A caller that does not keep the result closes the desktop at the end of its statement.
    std::unique_ptr<GnomeDesktop> Open() {
        std::string why_not;
        auto desktop = GnomeDesktop::Open(why_not);
        EXPECT_NE(desktop, nullptr) << why_not << portal_->LogText();
        return desktop;
    }

    void StartPortal(const std::vector<std::string>& options) {
        portal_ = std::make_unique<PortalStandIn>(options);
    }

    // The order of these members matters: the variable and the token path are both built from the
    // folder's path, so the folder comes first.
    TemporaryFolder config_{"vellumar-config-"};
    ScopedVariable config_home_{"XDG_CONFIG_HOME", config_.Path().string()};
    fs::path token_file_ = config_.Path() / "vellumar10" / "gnome-restore-token";
    std::unique_ptr<PortalStandIn> portal_;
};

TEST_F(GnomePortal, TheRestoreTokenSparesTheSecondStartTheQuestion) {
    StartPortal({"--answers", "grant,decline"});
    // The desktop is a temporary here and is gone after this line, which is what lets the case
    // wait for Close before the second start.
    ASSERT_NE(Open(), nullptr);
    EXPECT_TRUE(portal_->Logged("question granted")) << portal_->LogText();
    EXPECT_TRUE(portal_->Logged("SelectDevices types=2 persist_mode=2")) << portal_->LogText();
    EXPECT_EQ(Contents(token_file_), "stand-in-token-1");
    EXPECT_EQ(Mode(token_file_), 0600u);
    EXPECT_EQ(Mode(token_file_.parent_path()), 0700u);
    EXPECT_TRUE(Eventually([&] { return portal_->Logged("Close"); }, 3s)) << portal_->LogText();

    // The second question would be declined: only the token lets it through.
    ASSERT_NE(Open(), nullptr);
    EXPECT_TRUE(portal_->Logged("SelectDevices types=2 persist_mode=2 restore_token=stand-in-token-1"))
        << portal_->LogText();
    EXPECT_TRUE(portal_->Logged("restored stand-in-token-1")) << portal_->LogText();
    // A token is good for one start, so the one that came with the second start must have replaced
    // the first in the file.
    EXPECT_EQ(Contents(token_file_), "stand-in-token-2");
}

TEST_F(GnomePortal, ADeclinedQuestionIsSaidInOneSentence) {
    StartPortal({"--answers", "decline"});
    std::string why_not;
    EXPECT_EQ(GnomeDesktop::Open(why_not), nullptr);
    EXPECT_EQ(why_not, "Remote control of the pointer was declined in the desktop's dialog.");
    EXPECT_FALSE(fs::exists(token_file_));
}

TEST_F(GnomePortal, AUsedUpTokenMeansTheQuestionAgain) {
    fs::create_directories(token_file_.parent_path());
    // The temporary stream is closed at the end of the statement, so the token is on disk before
    // the desktop opens. The folder has to exist already, as a stream creates none.
    std::ofstream(token_file_) << "stand-in-token-99\n";
    StartPortal({"--answers", "grant"});
    ASSERT_NE(Open(), nullptr);
    EXPECT_TRUE(portal_->Logged("SelectDevices types=2 persist_mode=2 restore_token=stand-in-token-99"))
        << portal_->LogText();
    EXPECT_TRUE(portal_->Logged("question granted")) << portal_->LogText();
    EXPECT_EQ(Contents(token_file_), "stand-in-token-1");
}

// xdg-desktop-portal before 1.17 (Debian 12's) has RemoteDesktop version 1.
TEST_F(GnomePortal, APortalWithoutPersistenceAsksEveryTimeAndNothingIsKept) {
    StartPortal({"--version", "1", "--answers", "grant,grant"});
    ASSERT_NE(Open(), nullptr);
    ASSERT_NE(Open(), nullptr);
    const std::vector<std::string> log = portal_->Log();
    // std::count compares whole lines, so a request that also carried persist_mode or
    // restore_token would not be counted.
    EXPECT_EQ(std::count(log.begin(), log.end(), "SelectDevices types=2"), 2) << portal_->LogText();
    EXPECT_EQ(std::count(log.begin(), log.end(), "question granted"), 2) << portal_->LogText();
    EXPECT_FALSE(fs::exists(token_file_));
}

TEST_F(GnomePortal, APortalThatCannotSendThePointersPositionIsRefused) {
    StartPortal({"--cursor-modes", "3"});
    std::string why_not;
    EXPECT_EQ(GnomeDesktop::Open(why_not), nullptr);
    EXPECT_NE(why_not.find("cannot send the pointer's position"), std::string::npos) << why_not;
    // The refusal must come before a session is created, so nobody is asked a question that could
    // lead nowhere.
    EXPECT_FALSE(portal_->Logged("CreateSession")) << portal_->LogText();
}

TEST_F(GnomePortal, ATokenThatCannotBeKeptIsSaidAndTheDesktopStillOpens) {
    // With a regular file in the folder's place no folder can be created below it, whatever rights
    // the test runs with.
    std::ofstream(config_.Path() / "blocked") << "a file where a folder should be";
    const ScopedVariable blocked("XDG_CONFIG_HOME", (config_.Path() / "blocked").string());
    StartPortal({});
    ::testing::internal::CaptureStderr();
    // The desktop is kept in a variable so that it closes only after the capture has ended, and
    // the text holds what opening wrote and nothing from closing.
    const auto desktop = Open();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(desktop, nullptr);
    // rfind with position 0 looks at the start of the text only, so this checks the beginning of
    // the message.
    EXPECT_EQ(
        said.rfind("Vellumar10: The remote control permission could not be kept for the next start (", 0), 0u)
        << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

// The whole way through the portal, seen by the window.
class GnomePortalInjection : public GnomeDesktopTest {
protected:
    // SetUp calls this just before it opens the desktop, so the portal is already on the bus when
    // the backend looks for one.
    void BeforeOpen() override { portal_ = std::make_unique<PortalStandIn>(); }

    TemporaryFolder config_{"vellumar-config-"};
    ScopedVariable config_home_{"XDG_CONFIG_HOME", config_.Path().string()};
    std::unique_ptr<PortalStandIn> portal_;
};

TEST_F(GnomePortalInjection, ReachesTheWindowPixelExactWithItsPressesAndReleases) {
    // Without this check the case could pass over another way into the desktop and prove nothing
    // about the portal.
    EXPECT_TRUE(portal_->Logged("CreateSession")) << "the desktop was not opened through the portal";
    std::size_t from = window_->Count();
    InjectOk(MoveTo(600, 500));
    InjectOk(MoveTo(610, 505, ButtonAction::Press, ButtonAction::Press));
    InjectOk(MoveTo(1023, 767, ButtonAction::Release));
    // This target lies outside the screen on both axes and is clamped to 1023,0, where the right
    // button's release must show as well.
    InjectOk(MoveTo(2000, -5, ButtonAction::Keep, ButtonAction::Release));
    // Each search starts after the event found before it, so the order is checked, while other
    // events in between are tolerated.
    for (const PointerSeen& wanted : std::vector<PointerSeen>{{"motion", "", {600, 500}},
                                                              {"motion", "", {610, 505}},
                                                              {"press", "left", {610, 505}},
                                                              {"press", "right", {610, 505}},
                                                              {"motion", "", {1023, 767}},
                                                              {"release", "left", {1023, 767}},
                                                              {"motion", "", {1023, 0}},
                                                              {"release", "right", {1023, 0}}}) {
        from = ExpectSeen(wanted, from);
    }
    EXPECT_TRUE(desktop_->PlacePointer({44, 55}));
    EXPECT_EQ(desktop_->CursorPosition(), (Pixel{44, 55}));
}

}  // namespace
}  // namespace vellumar::testing
