/*
 * Checks how FillPlayTable reads the samples of a trace file into a table that the caller owns.
 * One group of cases covers the line rules and the exact size of the result, another compares the
 * full error text for damaged files, and the rest cover length limits, block boundaries and paths
 * that cannot be read. Because the table outlives a failed call, several tests also check what it
 * holds after the exception.
 */
#include <ostream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <gtest/gtest.h>

#include "tests/trace/temp_dir_test.h"
#include "trace/line_reader.h"
#include "trace/trace_error.h"
#include "trace/trace_file_pair.h"

namespace vellumar {
namespace {

struct TraceFileCase {
    const char* name;
    std::string bytes;
    // The number of samples asked for, which may be more or fewer than the lines in bytes; the
    // expected table has exactly this many entries.
    std::uint32_t count;
    std::vector<TracePoint> table;
};

void PrintTo(const TraceFileCase& trace_file, std::ostream* out) { *out << trace_file.name; }

class FillPlayTableTest : public TempDirTest, public ::testing::WithParamInterface<TraceFileCase> {};

TEST_P(FillPlayTableTest, FillsExactlyCountRecords) {
    WriteFileBytes("a.trc", GetParam().bytes);
    // Starts with five samples of 9,9,9 so that leftovers would show. An empty file with count 3
    // must give three zero samples, and count 0 must leave the table empty.
    PlayTable table(5, TracePoint{9, 9, 9});
    FillPlayTable(PathOf("a.trc"), GetParam().count, table);
    EXPECT_EQ(table, GetParam().table);
}

// Shared by the cases whose bytes differ but must read as the same two samples.
const std::vector<TracePoint> kTwo = {{1, 2, 3}, {-4, -5, 0}};

// Ctrl-Z (0x1A) ends the input wherever it stands: "1,2,3\x1a,4" is cut to the valid line "1,2,3",
// and the second sample stays zero. "CtrlZFirst" splits its literal because a hex escape would
// otherwise swallow the digits 1 that follow it. In "ExtraLinesIgnored" the text after the second
// line would be a fault if it were parsed, so reading has to stop at the count.
INSTANTIATE_TEST_SUITE_P(
    LineRules, FillPlayTableTest,
    ::testing::Values(
        TraceFileCase{"CrLf", "1,2,3\r\n-4,-5,0\r\n", 2, kTwo},
        TraceFileCase{"Lf", "1,2,3\n-4,-5,0\n", 2, kTwo},
        TraceFileCase{"CrOnly", "1,2,3\r-4,-5,0\r", 2, kTwo},
        TraceFileCase{"Mixed", "1,2,3\n-4,-5,0\r\n7,8,1\r", 3, {{1, 2, 3}, {-4, -5, 0}, {7, 8, 1}}},
        TraceFileCase{"NoFinalLineEnd", "1,2,3\r\n-4,-5,0", 2, kTwo},
        TraceFileCase{"CtrlZAfterLine", "1,2,3\r\n\x1a-4,-5,0\r\n", 2, {{1, 2, 3}, {0, 0, 0}}},
        TraceFileCase{"CtrlZInLine", "1,2,3\x1a,4\r\n-4,-5,0\r\n", 2, {{1, 2, 3}, {0, 0, 0}}},
        TraceFileCase{"CtrlZFirst", "\x1a" "1,2,3\r\n", 1, {{0, 0, 0}}},
        TraceFileCase{"EmptyFile", "", 3, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
        TraceFileCase{"FewerLines", "1,2,3\r\n", 3, {{1, 2, 3}, {0, 0, 0}, {0, 0, 0}}},
        TraceFileCase{"ExtraLinesIgnored", "1,2,3\r\n-4,-5,0\r\nnot a sample\r\n\r\n", 2, kTwo},
        TraceFileCase{"CountZero", "1,2,3\r\n", 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadTraceFile {
    const char* name;
    std::string bytes;
    std::uint32_t count;
    // The part of the message after the quoted file name and one space.
    std::string fault;
};

void PrintTo(const BadTraceFile& bad, std::ostream* out) { *out << bad.name; }

class FillPlayTableRejectTest : public TempDirTest, public ::testing::WithParamInterface<BadTraceFile> {};

TEST_P(FillPlayTableRejectTest, NamesFileAndLine) {
    WriteFileBytes("a.trc", GetParam().bytes);
    PlayTable table;
    try {
        FillPlayTable(PathOf("a.trc"), GetParam().count, table);
        FAIL() << "accepted the file";
    } catch (const TraceError& error) {
        const std::string expected = "\"" + PathOf("a.trc").string() + "\" " + GetParam().fault;
        EXPECT_EQ(error.what(), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FillPlayTableRejectTest,
    ::testing::Values(
        BadTraceFile{"TwoFields", "1,2,3\r\n1,2\r\n", 2, "line 2: \"1,2\" is not a valid sample (Buttons is missing)"},
        BadTraceFile{"EmptyLine", "1,2,3\r\n\r\n4,5,6\r\n", 3, "line 2: \"\" is not a valid sample (the line is empty)"},
        BadTraceFile{"LfThenCr", "1,2,3\n\r4,5,6\r\n", 3, "line 2: \"\" is not a valid sample (the line is empty)"},
        BadTraceFile{"CrOnlyNumbering", "1,2,3\r4,5,6\r12,x,0\r", 3,
                     "line 3: \"12,x,0\" is not a valid sample (Y is not a number)"},
        BadTraceFile{"OutOfRange", "0,2147483648,0\r\n", 1,
                     "line 1: \"0,2147483648,0\" is not a valid sample (Y is out of range)"}),
    [](const auto& info) { return std::string(info.param.name); });

using FillPlayTableFileTest = TempDirTest;

TEST_F(FillPlayTableFileTest, KeepsTheLinesBeforeABadOne) {
    WriteFileBytes("a.trc", "1,2,3\r\n4,5\r\n7,8,9\r\n");
    PlayTable table;
    EXPECT_THROW(FillPlayTable(PathOf("a.trc"), 4, table), TraceError);
    EXPECT_EQ(table, (PlayTable{{1, 2, 3}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}));
}

TEST_F(FillPlayTableFileTest, ReadsLinesLongerThanABlock) {
    // Each line carries 3 MiB of leading zeros, so it spans several read blocks, while its first
    // field still has the value 1 or 4.
    const std::string zeros(3 << 20, '0');
    WriteFileBytes("a.trc", zeros + "1,2,3\r\n" + zeros + "4,5,6");
    PlayTable table;
    FillPlayTable(PathOf("a.trc"), 2, table);
    EXPECT_EQ(table, (PlayTable{{1, 2, 3}, {4, 5, 6}}));
}

// A file with no line end in sight (or a device that never sends one) must not
// grow the buffer with its size.
TEST_F(FillPlayTableFileTest, RefusesALineLongerThanTheLimit) {
    WriteFileBytes("a.trc", "1,2,3\r\n" + std::string(kMaxLineLength + 1, '0') + ",0,0\r\n");
    PlayTable table;
    try {
        FillPlayTable(PathOf("a.trc"), 2, table);
        FAIL() << "accepted the file";
    } catch (const TraceError& error) {
        EXPECT_EQ(error.what(), "\"" + PathOf("a.trc").string() + "\" line 2: the line is longer than " +
                                    std::to_string(kMaxLineLength) + " characters");
    }
    EXPECT_EQ(table, (PlayTable{{1, 2, 3}, {0, 0, 0}}));
}

TEST_F(FillPlayTableFileTest, ReadsALineOfExactlyTheLimit) {
    // The 5 is the length of "1,2,3": zeros and sample together make kMaxLineLength characters,
    // not counting the line end.
    const std::string line = std::string(kMaxLineLength - 5, '0') + "1,2,3";
    WriteFileBytes("a.trc", line + "\r\n4,5,6");
    PlayTable table;
    FillPlayTable(PathOf("a.trc"), 2, table);
    EXPECT_EQ(table, (PlayTable{{1, 2, 3}, {4, 5, 6}}));
}

// The file is read in blocks of 1 MiB: a CR LF pair split between two blocks
// must still count as one line end.
TEST_F(FillPlayTableFileTest, JoinsLineEndsSplitAcrossBlocks) {
    constexpr std::size_t kBlock = 1 << 20;
    for (std::size_t cr_at = kBlock - 2; cr_at <= kBlock + 2; ++cr_at) {
        const std::string first = std::string(cr_at - 5, '0') + "1,2,3";
        WriteFileBytes("a.trc", first + "\r\n4,5,6\r\n7,8,9\r\n");
        PlayTable table;
        FillPlayTable(PathOf("a.trc"), 3, table);
        EXPECT_EQ(table, (PlayTable{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}})) << "CR at byte " << cr_at;
    }
}

TEST_F(FillPlayTableFileTest, RefusesAnImpossibleCountBeforeAllocating) {
    WriteFileBytes("a.trc", "1,2,3\r\n");
    // The one sample put in beforehand must survive both calls, which shows that the count is
    // checked before the table is resized or cleared.
    PlayTable table{{1, 1, 1}};
    EXPECT_THROW(FillPlayTable(PathOf("a.trc"), kMaxStepCount + 1, table), TraceError);
    EXPECT_THROW(FillPlayTable(PathOf("a.trc"), UINT32_MAX, table), TraceError);
    EXPECT_EQ(table, (PlayTable{{1, 1, 1}}));
}

// One path that cannot be read. The expected message is the action, the quoted path, a colon and
// the reason; without make_folder nothing is created at the path.
struct UnreadableTrace {
    const char* name;
    bool make_folder;
    std::string action;
    std::string reason;
};

// Windows refuses to open a folder as a file; POSIX opens it and fails the read.
#ifdef _WIN32
const UnreadableTrace kFolder{"Folder", true, "Cannot open", "Permission denied"};
#else
const UnreadableTrace kFolder{"Folder", true, "Cannot read", "Is a directory"};
#endif

void PrintTo(const UnreadableTrace& unreadable, std::ostream* out) { *out << unreadable.name; }

class FillPlayTableUnreadableTest : public TempDirTest, public ::testing::WithParamInterface<UnreadableTrace> {};

TEST_P(FillPlayTableUnreadableTest, SaysWhy) {
    if (GetParam().make_folder) {
        std::filesystem::create_directory(PathOf("a.trc"));
    }
    PlayTable table;
    try {
        FillPlayTable(PathOf("a.trc"), 2, table);
        FAIL() << "read an unreadable file";
    } catch (const TraceError& error) {
        EXPECT_EQ(error.what(), GetParam().action + " \"" + PathOf("a.trc").string() + "\": " + GetParam().reason);
    }
    // Unlike a refused count, a failed open or read still leaves the table at the asked size,
    // filled with zero samples.
    EXPECT_EQ(table, (PlayTable(2, TracePoint{})));
}

INSTANTIATE_TEST_SUITE_P(Faults, FillPlayTableUnreadableTest,
                         ::testing::Values(UnreadableTrace{"Missing", false, "Cannot open", "No such file or directory"},
                                           kFolder),
                         [](const auto& info) { return std::string(info.param.name); });

#ifndef _WIN32
// A pipe would hold the window until some writer came; /dev/zero never ends a line.
TEST_F(FillPlayTableFileTest, RefusesPipesAndDevicesAtOnce) {
    ASSERT_EQ(::mkfifo(PathOf("pipe.trc").c_str(), 0600), 0);
    // The check has to look at what the link points to, since the link itself is just an entry in
    // the temporary folder.
    std::filesystem::create_symlink("/dev/zero", PathOf("zero.trc"));
    for (const char* name : {"pipe.trc", "zero.trc"}) {
        PlayTable table;
        try {
            FillPlayTable(PathOf(name), 1, table);
            // ADD_FAILURE lets the loop go on to the second name, where FAIL would return from the
            // test.
            ADD_FAILURE() << "read " << name;
        } catch (const TraceError& error) {
            EXPECT_EQ(error.what(), "Cannot read \"" + PathOf(name).string() + "\": Not a regular file");
        }
    }
}
#endif

}  // namespace
}  // namespace vellumar
