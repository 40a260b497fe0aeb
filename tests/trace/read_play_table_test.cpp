/*
 * Checks the two ways of reading a trace file: ReadPlayTable returns a whole table for a given
 * count, and ReadSample fetches a single sample by its index. Both must agree on line ends, Ctrl-Z
 * and absent lines, so they run over the same cases. The table stores the lines that the file
 * holds and answers zero samples for the rest, which is why results are compared through At and
 * Count rather than through storage. Further tests cover error texts, length limits, block
 * boundaries and paths that cannot be read.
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

namespace vellumar::testing {
namespace {

// One file and what it must read as. The table needs exactly count entries, because the
// single-sample test indexes it with each value below count.
struct TraceFileCase {
    const char* name;
    std::string bytes;
    std::uint32_t count;
    std::vector<TracePoint> table;
};

void PrintTo(const TraceFileCase& trace_file, std::ostream* out) { *out << trace_file.name; }

// Every sample of the table, the stored ones and the zeros beyond them.
std::vector<TracePoint> Samples(const PlayTable& table) {
    std::vector<TracePoint> samples;
    // Runs to Count, not to StoredLines: an empty file read with count 3 stores nothing but must
    // still yield three zero samples here.
    for (std::uint32_t i = 0; i < table.Count(); ++i) samples.push_back(table.At(i));
    return samples;
}

class ReadPlayTableTest : public TempDirTest, public ::testing::WithParamInterface<TraceFileCase> {};

TEST_P(ReadPlayTableTest, HoldsExactlyCountSamples) {
    WriteFileBytes("a.trc", GetParam().bytes);
    const PlayTable table = ReadPlayTable(PathOf("a.trc"), GetParam().count);
    EXPECT_EQ(table.Count(), GetParam().count);
    EXPECT_EQ(Samples(table), GetParam().table);
    // The index equal to Count is one past the end, and At answers it with a zero sample instead
    // of failing. For "CountZero" this is already index 0.
    EXPECT_EQ(table.At(table.Count()), TracePoint{}) << "beyond the table";
}

// Each sample alone, as the start position's preview reads it.
TEST_P(ReadPlayTableTest, ReadSampleGivesTheSameSamples) {
    WriteFileBytes("a.trc", GetParam().bytes);
    // Every call opens the file afresh and must count lines by the same rules as the table. With
    // "CountZero" the loop body does not run.
    for (std::uint32_t i = 0; i < GetParam().count; ++i) {
        EXPECT_EQ(ReadSample(PathOf("a.trc"), GetParam().count, i), GetParam().table[i]) << "sample " << i;
    }
}

// The common result of the cases that vary the line ends or add text after the second line.
const std::vector<TracePoint> kTwo = {{1, 2, 3}, {-4, -5, 0}};

// Absent samples read as zeros, whether the file is short ("FewerLines") or a Ctrl-Z cuts it off.
// In "CtrlZInLine" the cut falls inside a line and leaves "1,2,3", which is complete, so it counts
// as sample 0. "Mixed" changes the line end from one line to the next, so the style cannot be
// settled once from the first line.
INSTANTIATE_TEST_SUITE_P(
    LineRules, ReadPlayTableTest,
    ::testing::Values(TraceFileCase{"CrLf", "1,2,3\r\n-4,-5,0\r\n", 2, kTwo},
                      TraceFileCase{"Lf", "1,2,3\n-4,-5,0\n", 2, kTwo},
                      TraceFileCase{"CrOnly", "1,2,3\r-4,-5,0\r", 2, kTwo},
                      TraceFileCase{
                          "Mixed", "1,2,3\n-4,-5,0\r\n7,8,1\r", 3, {{1, 2, 3}, {-4, -5, 0}, {7, 8, 1}}},
                      TraceFileCase{"NoFinalLineEnd", "1,2,3\r\n-4,-5,0", 2, kTwo},
                      TraceFileCase{"CtrlZAfterLine", "1,2,3\r\n\x1a-4,-5,0\r\n", 2, {{1, 2, 3}, {0, 0, 0}}},
                      TraceFileCase{"CtrlZInLine", "1,2,3\x1a,4\r\n-4,-5,0\r\n", 2, {{1, 2, 3}, {0, 0, 0}}},
                      TraceFileCase{"CtrlZFirst",
                                    "\x1a"
                                    "1,2,3\r\n",
                                    1,
                                    {{0, 0, 0}}},
                      TraceFileCase{"EmptyFile", "", 3, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
                      TraceFileCase{"FewerLines", "1,2,3\r\n", 3, {{1, 2, 3}, {0, 0, 0}, {0, 0, 0}}},
                      TraceFileCase{"ExtraLinesIgnored", "1,2,3\r\n-4,-5,0\r\nnot a sample\r\n\r\n", 2, kTwo},
                      TraceFileCase{"CountZero", "1,2,3\r\n", 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadTraceFile {
    const char* name;
    std::string bytes;
    std::uint32_t count;
    // What follows the quoted path in the message, starting with the line number.
    std::string fault;
};

void PrintTo(const BadTraceFile& bad, std::ostream* out) { *out << bad.name; }

class ReadPlayTableRejectTest : public TempDirTest, public ::testing::WithParamInterface<BadTraceFile> {};

TEST_P(ReadPlayTableRejectTest, NamesFileAndLine) {
    WriteFileBytes("a.trc", GetParam().bytes);
    try {
        (void)ReadPlayTable(PathOf("a.trc"), GetParam().count);
        // FAIL returns from the test body, so a file that is wrongly accepted is reported once and
        // no message is compared.
        FAIL() << "accepted the file";
    } catch (const TraceError& error) {
        const std::string expected = "\"" + PathOf("a.trc").string() + "\" " + GetParam().fault;
        EXPECT_EQ(error.what(), expected);
    }
}

// Each count reaches the faulty line; with a smaller one the file would be accepted, as lines past
// the count are not parsed. Line numbers start at 1, and the empty line between LF and CR has a
// number of its own. The fault names the first bad field: in "12,x,0" that is Y.
INSTANTIATE_TEST_SUITE_P(
    Faults, ReadPlayTableRejectTest,
    ::testing::Values(BadTraceFile{"TwoFields", "1,2,3\r\n1,2\r\n", 2,
                                   "line 2: \"1,2\" is not a valid sample (Buttons is missing)"},
                      BadTraceFile{"EmptyLine", "1,2,3\r\n\r\n4,5,6\r\n", 3,
                                   "line 2: \"\" is not a valid sample (the line is empty)"},
                      BadTraceFile{"LfThenCr", "1,2,3\n\r4,5,6\r\n", 3,
                                   "line 2: \"\" is not a valid sample (the line is empty)"},
                      BadTraceFile{"CrOnlyNumbering", "1,2,3\r4,5,6\r12,x,0\r", 3,
                                   "line 3: \"12,x,0\" is not a valid sample (Y is not a number)"},
                      BadTraceFile{"OutOfRange", "0,2147483648,0\r\n", 1,
                                   "line 1: \"0,2147483648,0\" is not a valid sample (Y is out of range)"}),
    [](const auto& info) { return std::string(info.param.name); });

using ReadPlayTableFileTest = TempDirTest;

// The preview reads only as far as the sample it shows, so a damaged line
// after it does not fail it; the whole table does fail.
TEST_F(ReadPlayTableFileTest, ReadSampleStopsAtItsLine) {
    WriteFileBytes("a.trc", "1,2,3\r\n4,5\r\n7,8,9\r\n");
    // Sample 0 ends before the damaged line "4,5", sample 1 is that line, and the whole table has
    // to pass through it.
    EXPECT_EQ(ReadSample(PathOf("a.trc"), 4, 0), (TracePoint{1, 2, 3}));
    EXPECT_THROW(ReadSample(PathOf("a.trc"), 4, 1), TraceError);
    EXPECT_THROW(ReadPlayTable(PathOf("a.trc"), 4), TraceError);
}

// Missing lines cost nothing: a ten-byte pair promising the largest count
// stores the one line it holds.
TEST_F(ReadPlayTableFileTest, StoresOnlyTheLinesTheFileHolds) {
    WriteFileBytes("a.trc", "1,2,3\r\n");
    // The count is the largest allowed one, yet the file has one line. Storage must follow the
    // file: one stored line and at most 64 KiB (65536 bytes) of capacity, while Count still
    // reports the full number.
    const PlayTable table = ReadPlayTable(PathOf("a.trc"), kMaxStepCount);
    EXPECT_EQ(table.Count(), kMaxStepCount);
    EXPECT_EQ(table.StoredLines(), 1U);
    EXPECT_LE(table.CapacityBytes(), std::size_t{64} << 10);
    EXPECT_EQ(table.At(0), (TracePoint{1, 2, 3}));
    EXPECT_EQ(table.At(kMaxStepCount - 1), TracePoint{});
    // The single-sample reader must also give zeros at the last valid index, far past the end of
    // the file.
    EXPECT_EQ(ReadSample(PathOf("a.trc"), kMaxStepCount, kMaxStepCount - 1), TracePoint{});
}

TEST_F(ReadPlayTableFileTest, ReadsLinesLongerThanABlock) {
    // Leading zeros stretch each line over more than three blocks of 1 MiB without changing the
    // numbers; the second line also lacks a line end.
    const std::string zeros(3 << 20, '0');
    WriteFileBytes("a.trc", zeros + "1,2,3\r\n" + zeros + "4,5,6");
    const PlayTable table = ReadPlayTable(PathOf("a.trc"), 2);
    EXPECT_EQ(Samples(table), (std::vector<TracePoint>{{1, 2, 3}, {4, 5, 6}}));
}

// A file with no line end in sight (or a device that never sends one) must not
// grow the buffer with its size.
TEST_F(ReadPlayTableFileTest, RefusesALineLongerThanTheLimit) {
    WriteFileBytes("a.trc", "1,2,3\r\n" + std::string(kMaxLineLength + 1, '0') + ",0,0\r\n");
    try {
        (void)ReadPlayTable(PathOf("a.trc"), 2);
        FAIL() << "accepted the file";
    } catch (const TraceError& error) {
        EXPECT_EQ(error.what(), "\"" + PathOf("a.trc").string() + "\" line 2: the line is longer than " +
                                    std::to_string(kMaxLineLength) + " characters");
    }
}

TEST_F(ReadPlayTableFileTest, ReadsALineOfExactlyTheLimit) {
    // Five characters are left for "1,2,3", which brings the line to the limit itself: the longest
    // one that must still be accepted.
    const std::string line = std::string(kMaxLineLength - 5, '0') + "1,2,3";
    WriteFileBytes("a.trc", line + "\r\n4,5,6");
    const PlayTable table = ReadPlayTable(PathOf("a.trc"), 2);
    EXPECT_EQ(Samples(table), (std::vector<TracePoint>{{1, 2, 3}, {4, 5, 6}}));
}

// The file is read in blocks of 1 MiB: a CR LF pair split between two blocks
// must still count as one line end.
TEST_F(ReadPlayTableFileTest, JoinsLineEndsSplitAcrossBlocks) {
    constexpr std::size_t kBlock = 1 << 20;
    for (std::size_t cr_at = kBlock - 2; cr_at <= kBlock + 2; ++cr_at) {
        const std::string first = std::string(cr_at - 5, '0') + "1,2,3";
        WriteFileBytes("a.trc", first + "\r\n4,5,6\r\n7,8,9\r\n");
        const PlayTable table = ReadPlayTable(PathOf("a.trc"), 3);
        EXPECT_EQ(Samples(table), (std::vector<TracePoint>{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}))
            << "CR at byte " << cr_at;
    }
}

TEST_F(ReadPlayTableFileTest, RefusesAnImpossibleCountBeforeAllocating) {
    WriteFileBytes("a.trc", "1,2,3\r\n");
    EXPECT_THROW((void)ReadPlayTable(PathOf("a.trc"), kMaxStepCount + 1), TraceError);
    EXPECT_THROW((void)ReadPlayTable(PathOf("a.trc"), UINT32_MAX), TraceError);
    // The count is refused even though sample 0 is in the file, so ReadSample checks the count as
    // well as the table reader does.
    EXPECT_THROW((void)ReadSample(PathOf("a.trc"), UINT32_MAX, 0), TraceError);
}

// A path that cannot be read, and the two message parts that surround its quoted name. With
// make_folder false the path is left without any entry.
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

class ReadPlayTableUnreadableTest : public TempDirTest,
                                    public ::testing::WithParamInterface<UnreadableTrace> {};

TEST_P(ReadPlayTableUnreadableTest, SaysWhy) {
    if (GetParam().make_folder) {
        std::filesystem::create_directory(PathOf("a.trc"));
    }
    try {
        (void)ReadPlayTable(PathOf("a.trc"), 2);
        FAIL() << "read an unreadable file";
    } catch (const TraceError& error) {
        EXPECT_EQ(error.what(),
                  GetParam().action + " \"" + PathOf("a.trc").string() + "\": " + GetParam().reason);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ReadPlayTableUnreadableTest,
    ::testing::Values(UnreadableTrace{"Missing", false, "Cannot open", "No such file or directory"}, kFolder),
    [](const auto& info) { return std::string(info.param.name); });

#ifndef _WIN32
// A pipe would hold the window until some writer came; /dev/zero never ends a line.
TEST_F(ReadPlayTableFileTest, RefusesPipesAndDevicesAtOnce) {
    ASSERT_EQ(::mkfifo(PathOf("pipe.trc").c_str(), 0600), 0);
    // A link is enough to bring the device into the temporary folder, and the refusal must depend
    // on the link's target.
    std::filesystem::create_symlink("/dev/zero", PathOf("zero.trc"));
    for (const char* name : {"pipe.trc", "zero.trc"}) {
        try {
            (void)ReadPlayTable(PathOf(name), 1);
            // Does not leave the test, so the device is still tried when the pipe was wrongly
            // accepted.
            ADD_FAILURE() << "read " << name;
        } catch (const TraceError& error) {
            EXPECT_EQ(error.what(), "Cannot read \"" + PathOf(name).string() + "\": Not a regular file");
        }
    }
}
#endif

}  // namespace
}  // namespace vellumar::testing
