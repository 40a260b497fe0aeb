// What the program file carries besides its code: the version record, the
// icon, the manifest and the header's promises. Reads the built program named
// by VELLUMAR10_EXE.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app_win32/wide_text.h"
#include "app_win32/windows_api.h"

namespace vellumar::testing {
namespace {

// Holds the program's path for the tests below. The derived fixtures override SetUp and must call
// this one first, since they open the file that program_ names.
class ProgramFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* path = std::getenv("VELLUMAR10_EXE");
        ASSERT_NE(path, nullptr) << "VELLUMAR10_EXE names the program to read";
        program_ = Widen(path);
    }

    std::wstring program_;
};

// Marked as able to use addresses above 2 GB, so 64-bit Windows gives the
// 32-bit program 4 GB of address space.
TEST_F(ProgramFileTest, IsAThirtyTwoBitProgramThatUsesAllFourGigabytes) {
    // Binary mode keeps Windows from translating line ends, which would shift the header offsets.
    std::ifstream file(std::filesystem::path(program_), std::ios::binary);
    const std::string image{std::istreambuf_iterator<char>(file), {}};
    IMAGE_DOS_HEADER dos{};
    // Each size check comes before the copy it guards, so a truncated file fails the test instead
    // of being read past its end.
    ASSERT_GE(image.size(), sizeof dos);
    std::memcpy(&dos, image.data(), sizeof dos);
    ASSERT_EQ(dos.e_magic, IMAGE_DOS_SIGNATURE);
    IMAGE_NT_HEADERS32 headers{};
    // The DOS header's e_lfanew is the file offset of the PE headers. With an offset of 128 and
    // the 248 bytes of IMAGE_NT_HEADERS32, the file needs at least 376 bytes.
    ASSERT_GE(image.size(), static_cast<std::size_t>(dos.e_lfanew) + sizeof headers);
    std::memcpy(&headers, image.data() + dos.e_lfanew, sizeof headers);
    ASSERT_EQ(headers.Signature, static_cast<DWORD>(IMAGE_NT_SIGNATURE));
    EXPECT_EQ(headers.FileHeader.Machine, IMAGE_FILE_MACHINE_I386);
    EXPECT_EQ(headers.OptionalHeader.Magic, IMAGE_NT_OPTIONAL_HDR32_MAGIC);
    EXPECT_NE(headers.FileHeader.Characteristics & IMAGE_FILE_LARGE_ADDRESS_AWARE, 0);
}

class VersionRecordTest : public ProgramFileTest {
protected:
    void SetUp() override {
        ProgramFileTest::SetUp();
        const DWORD size = ::GetFileVersionInfoSizeW(program_.c_str(), nullptr);
        ASSERT_GT(size, 0U) << "no version record";
        // The string serves as a byte buffer. VerQueryValueW returns pointers into it, so it must
        // stay unchanged while they are in use.
        record_.resize(size);
        ASSERT_TRUE(::GetFileVersionInfoW(program_.c_str(), 0, size, record_.data()));
    }

    std::wstring String(const wchar_t* name) {
        // The key holds the language and the code page in hex: 0411 is Japanese, and 04B0 is 1200,
        // UTF-16. A record under another pair is not found.
        const std::wstring key = std::wstring(L"\\StringFileInfo\\041104B0\\") + name;
        void* value = nullptr;
        UINT length = 0;
        // A missing text becomes a visible marker, so the comparison fails with a readable message
        // and no null pointer is read.
        if (!::VerQueryValueW(record_.data(), key.c_str(), &value, &length) || length == 0)
            return L"<missing>";
        return static_cast<const wchar_t*>(value);
    }

    std::string record_;
};

TEST_F(VersionRecordTest, FileAndProductVersionAreOneTenZeroZero) {
    void* value = nullptr;
    UINT length = 0;
    // The root block, named by a single backslash, is the fixed binary part of the record, apart
    // from the texts.
    ASSERT_TRUE(::VerQueryValueW(record_.data(), L"\\", &value, &length));
    const auto& fixed = *static_cast<const VS_FIXEDFILEINFO*>(value);
    // MAKELONG takes the low word first, so (10, 1) gives 0x0001000A: major 1, minor 10.
    EXPECT_EQ(fixed.dwFileVersionMS, MAKELONG(10, 1));
    EXPECT_EQ(fixed.dwFileVersionLS, 0U);
    EXPECT_EQ(fixed.dwProductVersionMS, MAKELONG(10, 1));
    EXPECT_EQ(fixed.dwProductVersionLS, 0U);
    EXPECT_EQ(fixed.dwFileType, static_cast<DWORD>(VFT_APP));
}

TEST_F(VersionRecordTest, TextsOfTheRecord) {
    EXPECT_EQ(Narrow(String(L"FileDescription")), "マウスの軌跡を再現するアプリケーションです");
    EXPECT_EQ(Narrow(String(L"FileVersion")), "1.10.0.0");
    EXPECT_EQ(Narrow(String(L"ProductVersion")), "1.0.0.0");
    EXPECT_EQ(Narrow(String(L"ProductName")), "Vellumar10");
}

class ResourceTest : public ProgramFileTest {
protected:
    void SetUp() override {
        ProgramFileTest::SetUp();
        // Loaded as data, the program's resources can be read without running its code.
        module_ = ::LoadLibraryExW(program_.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module_, nullptr);
    }
    void TearDown() override {
        // GoogleTest calls TearDown even after a fatal failure in SetUp, when module_ may still be
        // null.
        if (module_ != nullptr) ::FreeLibrary(module_);
    }

    HMODULE module_ = nullptr;
};

TEST_F(ResourceTest, CarriesTheApplicationIcon) {
    EXPECT_NE(::FindResourceW(module_, MAKEINTRESOURCEW(1), reinterpret_cast<LPCWSTR>(RT_GROUP_ICON)),
              nullptr);
}

TEST_F(ResourceTest, ManifestAsksForCommonControlsSixAndRealPixels) {
    HRSRC found = ::FindResourceW(module_, MAKEINTRESOURCEW(1), reinterpret_cast<LPCWSTR>(RT_MANIFEST));
    ASSERT_NE(found, nullptr);
    const auto* bytes = static_cast<const char*>(::LockResource(::LoadResource(module_, found)));
    // A resource has no terminating zero, so its length must come from SizeofResource.
    const std::string manifest(bytes, ::SizeofResource(module_, found));
    for (const char* part :
         {"name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"", ">true/pm</dpiAware>",
          ">PerMonitorV2, PerMonitor</dpiAwareness>", "level=\"asInvoker\""}) {
        EXPECT_NE(manifest.find(part), std::string::npos) << part;
    }
}

}  // namespace
}  // namespace vellumar::testing
