/*
 * Checks that a trace pair is found, read and overwritten when its names on disk differ from the
 * asked ones in letter case alone. The fixture makes the temporary folder the working folder, so
 * bare names such as "Default.stp" resolve inside it. A table of lookups drives the name
 * resolution, by bare name and by full path, and the remaining tests go through the pair functions
 * with real files.
 */
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/trace/temp_dir_test.h"
#include "trace/trace_file_pair.h"

namespace vellumar::testing {
namespace {

// Runs in the temporary folder, as the program does with the default pair in
// its working folder.
class CaseInsensitiveTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        saved_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
    }
    void TearDown() override {
        // Leaves the folder before the base class tears down, because Windows cannot remove a
        // folder that is a process's working folder.
        std::filesystem::current_path(saved_);
        TempDirTest::TearDown();
    }

private:
    std::filesystem::path saved_;
};

struct Lookup {
    const char* name;
    // Files created before the lookup. Spellings that differ only in case become one file where
    // the file system ignores case.
    std::vector<std::string> present;
    std::string asked;
    std::string found;
};

void PrintTo(const Lookup& lookup, std::ostream* out) { *out << lookup.name; }

class ResolveCaseInsensitiveTest : public CaseInsensitiveTest,
                                   public ::testing::WithParamInterface<Lookup> {};

// Where the file system ignores case itself (Windows) any spelling names the
// one file there is; elsewhere only the entry's own spelling names it.
void ExpectResolvesTo(const std::filesystem::path& asked, const std::filesystem::path& found) {
    const std::filesystem::path resolved = ResolveCaseInsensitive(asked);
    // equivalent() needs existing files, so the cases without a match compare the path text
    // instead: the asked name must come back unchanged.
    if (std::filesystem::exists(found)) {
        EXPECT_TRUE(std::filesystem::equivalent(resolved, found)) << resolved << " for " << found;
    } else {
        EXPECT_EQ(resolved, found);
    }
}

TEST_P(ResolveCaseInsensitiveTest, FindsTheEntryInEitherCase) {
    for (const std::string& name : GetParam().present) {
        WriteFileBytes(name, "1\r\n");
    }
    ExpectResolvesTo(GetParam().asked, GetParam().found);
    ExpectResolvesTo(dir_ / GetParam().asked, dir_ / GetParam().found);
}

// "SmallestOfSeveral" has no exact match, so byte order decides: 'D' (0x44) sorts before 'd'
// (0x64) and "DEFAULT.stp" wins. "NoMatchKeepsName" shows that the whole name must match, as
// "default.stpx" is not taken for "Default.stp".
INSTANTIATE_TEST_SUITE_P(
    Names, ResolveCaseInsensitiveTest,
    ::testing::Values(
        Lookup{"ExactName", {"Default.stp", "default.stp"}, "Default.stp", "Default.stp"},
        Lookup{"OtherCase", {"default.stp"}, "Default.stp", "default.stp"},
        Lookup{"UpperCase", {"DEFAULT.STP"}, "default.stp", "DEFAULT.STP"},
        Lookup{"SmallestOfSeveral", {"dEFAULT.stp", "DEFAULT.stp"}, "Default.stp", "DEFAULT.stp"},
        Lookup{"NoMatchKeepsName", {"default.trc", "default.stpx"}, "Default.stp", "Default.stp"},
        Lookup{"EmptyFolder", {}, "Default.stp", "Default.stp"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CaseInsensitiveTest, DefaultPairIsReadUnderTheOtherSpelling) {
    WriteFileBytes("default.trc", "-3,4,1\r\n5,-6,2\r\n");
    WriteFileBytes("default.stp", "2\r\n");
    ASSERT_TRUE(PairExists("Default.stp"));
    const std::uint32_t count = ReadStepCount("Default.stp");
    ASSERT_EQ(count, 2U);
    const PlayTable table = ReadPlayTable("Default.trc", count);
    EXPECT_EQ(table.At(0), (TracePoint{-3, 4, 1}));
    EXPECT_EQ(table.At(1), (TracePoint{5, -6, 2}));
}

TEST_F(CaseInsensitiveTest, WritingReplacesTheDifferentlySpelledPair) {
    WriteFileBytes("default.trc", "1,1,1\r\n");
    WriteFileBytes("default.stp", "1\r\n");
    TraceLines lines;
    lines.Append({7, 8, 0});
    lines.Append({9, 10, 3});
    WritePair(lines, 2, "Default.trc", "Default.stp");
    // Two entries, not four: had the pair been written under the given spelling, a case-sensitive
    // file system would now hold both spellings.
    EXPECT_EQ(EntryNames(), (std::vector<std::string>{"default.stp", "default.trc"}));
    EXPECT_EQ(ReadFileBytes("default.trc"), "7,8,0\r\n9,10,3\r\n");
    EXPECT_EQ(ReadFileBytes("default.stp"), "2\r\n");
}

TEST_F(CaseInsensitiveTest, WritingANewPairUsesTheNameAsGiven) {
    TraceLines lines;
    lines.Append({1, 2, 0});
    WritePair(lines, 1, "Default.trc", "Default.stp");
    EXPECT_EQ(EntryNames(), (std::vector<std::string>{"Default.stp", "Default.trc"}));
}

}  // namespace
}  // namespace vellumar::testing
