/*
 * Checks WritePair, which saves a recording as a trace file with one CR LF line per sample and a
 * step file that holds the count. The tests write into the fixture's folder, then compare file
 * bytes and the sorted entry names, so that a leftover temporary file shows up as well as wrong
 * content. Failures are provoked with bad paths, a device link and a file size limit, and the
 * earlier files must survive them. Further tests cover reading back, lines beyond the count, names
 * as they stand on disk and the removal of temporary files left by dead writers.
 */
#include <algorithm>
#include <csignal>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include "tests/trace/temp_dir_test.h"
#include "trace/atomic_file_writer.h"
#include "trace/trace_error.h"
#include "trace/trace_file_pair.h"

namespace vellumar::testing {
namespace {

TraceLines LinesOf(const std::vector<TracePoint>& points) {
    TraceLines lines;
    for (const TracePoint& point : points) {
        lines.Append(point);
    }
    return lines;
}

// Only TraceError is caught, so another exception type fails the test by itself. An action that
// throws nothing records a failure and gives an empty message, in which the callers' searches find
// nothing.
std::string MessageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const TraceError& error) {
        return error.what();
    }
    ADD_FAILURE() << "no TraceError";
    return {};
}

using WritePairTest = TempDirTest;

TEST_F(WritePairTest, WritesExactlyTheFormatWithCrLf) {
    WritePair(LinesOf({{512, 384, 1}, {-1, -1080, 3}}), 2, PathOf("a.trc"), PathOf("a.stp"));
    EXPECT_EQ(ReadFileBytes("a.trc"), "512,384,1\r\n-1,-1080,3\r\n");
    EXPECT_EQ(ReadFileBytes("a.stp"), "2\r\n");
    EXPECT_EQ(EntryNames(), (std::vector<std::string>{"a.stp", "a.trc"}));
}

TEST_F(WritePairTest, EmptyRecordingGivesEmptyTraceAndZeroCount) {
    // With no samples the trace file has not even a line ending, while the step file still holds a
    // complete line.
    WritePair(TraceLines(), 0, PathOf("a.trc"), PathOf("a.stp"));
    EXPECT_EQ(ReadFileBytes("a.trc"), "");
    EXPECT_EQ(ReadFileBytes("a.stp"), "0\r\n");
}

TEST_F(WritePairTest, WritesOnlyTheFirstCountSamples) {
    // The count argument decides how much is written, not the size of the recording: the third
    // sample is left out and the step file says 2.
    WritePair(LinesOf({{1, 2, 0}, {3, 4, 1}, {5, 6, 2}}), 2, PathOf("a.trc"), PathOf("a.stp"));
    EXPECT_EQ(ReadFileBytes("a.trc"), "1,2,0\r\n3,4,1\r\n");
    EXPECT_EQ(ReadFileBytes("a.stp"), "2\r\n");
}

TEST_F(WritePairTest, RefusesCountBeyondTheRecordingAndWritesNothing) {
    const std::string message = MessageOf([&] {
        WritePair(LinesOf({{1, 2, 0}}), 2, PathOf("a.trc"), PathOf("a.stp"));
    });
    EXPECT_NE(message.find("a.trc"), std::string::npos) << message;
    // The recording holds one sample and two are asked for; neither target nor temporary file may
    // remain after the refusal.
    EXPECT_TRUE(EntryNames().empty());
}

TEST_F(WritePairTest, RoundTripKeepsNegativeAndExtremeSamples) {
    std::vector<TracePoint> points;
    // X runs from -1920 to 1919, Y from 0 down to -1199 and Buttons from 0 to 3. The 200,002
    // samples in total also span several storage chunks.
    for (std::int32_t i = 0; i < 200'000; ++i) {
        points.push_back({i % 3840 - 1920, -(i % 1200), i % 4});
    }
    points.push_back({INT32_MIN, INT32_MAX, 0});
    // A Buttons value outside 0 to 3 must come back unchanged, since the format carries plain
    // integers.
    points.push_back({-1, -1, -1});
    const auto count = static_cast<std::uint32_t>(points.size());
    WritePair(LinesOf(points), count, PathOf("run1.trc"), PathOf("run1.stp"));

    // The count has to be right before the table is read with it and indexed up to it.
    ASSERT_EQ(ReadStepCount(PathOf("run1.stp")), count);
    const PlayTable table = ReadPlayTable(PathOf("run1.trc"), count);
    ASSERT_EQ(table.Count(), points.size());
    for (std::uint32_t i = 0; i < count; ++i) EXPECT_EQ(table.At(i), points[i]) << "sample " << i;
}

TEST_F(WritePairTest, OverwritingALongerPairTruncatesBoth) {
    // The old files are 100,002 and 13 bytes long and the new ones 7 and 3, so old bytes left
    // behind the new end would show in the comparison.
    WriteFileBytes("a.trc", std::string(100'000, '7') + "\r\n");
    WriteFileBytes("a.stp", "123456\r\n\r\n   ");
    WritePair(LinesOf({{9, 8, 2}}), 1, PathOf("a.trc"), PathOf("a.stp"));
    EXPECT_EQ(ReadFileBytes("a.trc"), "9,8,2\r\n");
    EXPECT_EQ(ReadFileBytes("a.stp"), "1\r\n");
    EXPECT_EQ(EntryNames(), (std::vector<std::string>{"a.stp", "a.trc"}));
}

// A failed trace file must leave what was there before, tell why, leave no
// temporary file behind and not touch the step file.
struct WriteFault {
    const char* name;
    const char* trace_name;
    const char* reason;
};

void PrintTo(const WriteFault& fault, std::ostream* out) { *out << fault.name; }

// TempDirTest already derives from ::testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second Test base.
class WritePairFaultTest : public TempDirTest, public ::testing::WithParamInterface<WriteFault> {};

TEST_P(WritePairFaultTest, LeavesOldFilesAndNoTemporaryFile) {
    const WriteFault& fault = GetParam();
    WriteFileBytes("old.trc", "1,1,1\r\n");
    WriteFileBytes("old.stp", "1\r\n");
    // Made before the entry list is taken, so the folder counts as old content in both cases and
    // must still be there afterwards.
    std::filesystem::create_directory(PathOf("dir.trc"));
    const std::vector<std::string> before = EntryNames();

    // An empty recording with count 0 is valid, which leaves the trace path as the only cause of
    // failure.
    const std::string message =
        MessageOf([&] { WritePair(TraceLines(), 0, PathOf(fault.trace_name), PathOf("old.stp")); });

    const std::string target = PathOf(fault.trace_name).string();
    // The closing quote and colon tie the system's reason to the full target path, not just to
    // some mention of the name.
    EXPECT_NE(message.find(target + "\": " + fault.reason), std::string::npos) << message;
    EXPECT_EQ(EntryNames(), before);
    EXPECT_EQ(ReadFileBytes("old.trc"), "1,1,1\r\n");
    EXPECT_EQ(ReadFileBytes("old.stp"), "1\r\n");
}

// The last argument names the cases after their name field, so that a failing one is listed as
// FolderMissing and not by its index.
INSTANTIATE_TEST_SUITE_P(Faults, WritePairFaultTest,
                         ::testing::Values(WriteFault{"FolderMissing", "missing/old.trc",
                                                      "No such file or directory"},
                                           WriteFault{"TargetIsAFolder", "dir.trc", "Is a directory"}),
                         [](const auto& info) { return std::string(info.param.name); });

#ifndef _WIN32
// A trace file name that leads to a device is refused; renaming over the link
// would quietly turn it into a plain file.
TEST_F(WritePairTest, RefusesToReplaceADevice) {
    std::filesystem::create_symlink("/dev/null", PathOf("dev.trc"));
    const std::string message = MessageOf([&] {
        WritePair(LinesOf({{4, 5, 6}}), 1, PathOf("dev.trc"), PathOf("dev.stp"));
    });
    EXPECT_EQ(message, "Cannot replace \"" + PathOf("dev.trc").string() + "\": Not a regular file");
    // is_symlink looks at the link itself and does not follow it, so this fails if a plain file
    // has taken the link's place.
    EXPECT_TRUE(std::filesystem::is_symlink(PathOf("dev.trc")));
    EXPECT_EQ(EntryNames(), (std::vector<std::string>{"dev.trc"}));
}
#endif

// The new trace file is published only with its step file, so the trace file
// on disk never stands beside another recording's count.
TEST_F(WritePairTest, FailedStepFileLeavesTheOldTraceFile) {
    WriteFileBytes("a.trc", "1,1,1\r\n");
    // A folder in the step file's place makes only that half fail; the trace file could have been
    // written and replaced.
    std::filesystem::create_directory(PathOf("a.stp"));
    const std::string message = MessageOf([&] {
        WritePair(LinesOf({{4, 5, 6}}), 1, PathOf("a.trc"), PathOf("a.stp"));
    });
    EXPECT_NE(message.find("a.stp\": Is a directory"), std::string::npos) << message;
    EXPECT_EQ(ReadFileBytes("a.trc"), "1,1,1\r\n");
    EXPECT_TRUE(std::filesystem::is_directory(PathOf("a.stp")));
    EXPECT_EQ(EntryNames(), (std::vector<std::string>{"a.stp", "a.trc"}));
}

#ifndef _WIN32
// A file size limit makes the write itself fail half-way, as a full disk would.
class FileSizeLimit {
public:
    // The signal is ignored before the limit drops, because SIGXFSZ ends the process by default;
    // ignored, the write fails with "File too large" instead. Only the soft limit is lowered, so
    // the destructor may raise it again without privileges. The limit holds for the whole process,
    // so an instance should live only around the call under test.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Undone in reverse order: the limit is raised first, so the old signal handling never meets
    // the low limit.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, old_handler_);
    }

private:
    rlimit saved_{};
    void (*old_handler_)(int);
};

TEST_F(WritePairTest, WriteFailingHalfWayLeavesTheOldPairWhole) {
    const std::string old_trace = "1,1,1\r\n2,2,2\r\n";
    WriteFileBytes("a.trc", old_trace);
    WriteFileBytes("a.stp", "2\r\n");
    TraceLines lines;
    // Samples with six-digit values take 17 bytes a line, such as "100000,100000,0" and CR LF, so
    // the 900,000 of them alone need 15.3 million bytes against a limit of one million.
    for (std::int32_t i = 0; i < 1'000'000; ++i) {
        lines.Append({i, i, 0});
    }
    std::string message;
    {
        // The inner block ends the limit before the checks below run, which may themselves need to
        // write output.
        const FileSizeLimit limit(1'000'000);
        message = MessageOf([&] { WritePair(lines, lines.Count(), PathOf("a.trc"), PathOf("a.stp")); });
    }
    EXPECT_NE(message.find("Cannot write \"" + PathOf("a.trc").string() + "\": File too large"),
              std::string::npos)
        << message;
    EXPECT_EQ(ReadFileBytes("a.trc"), old_trace);
    EXPECT_EQ(ReadFileBytes("a.stp"), "2\r\n");
    EXPECT_EQ(EntryNames(), (std::vector<std::string>{"a.stp", "a.trc"}));
}

// An empty recording's trace file fits under the limit and its step file does
// not: the complete new trace file still must not replace the old one.
TEST_F(WritePairTest, StepFileFailingHalfWayLeavesTheOldPairWhole) {
    WriteFileBytes("a.trc", "1,1,1\r\n");
    WriteFileBytes("a.stp", "1\r\n");
    std::string message;
    {
        // With a limit of one byte the empty trace file still succeeds, while the three bytes of
        // "0\r\n" do not fit.
        const FileSizeLimit limit(1);
        message = MessageOf([&] { WritePair(TraceLines(), 0, PathOf("a.trc"), PathOf("a.stp")); });
    }
    EXPECT_NE(message.find("Cannot write \"" + PathOf("a.stp").string() + "\": File too large"),
              std::string::npos)
        << message;
    EXPECT_EQ(ReadFileBytes("a.trc"), "1,1,1\r\n");
    EXPECT_EQ(ReadFileBytes("a.stp"), "1\r\n");
    EXPECT_EQ(EntryNames(), (std::vector<std::string>{"a.stp", "a.trc"}));
}
#endif

// A NAME.trc as long as a file name may be still has a temporary name beside it.
TEST_F(WritePairTest, TheLongestNamesHaveTemporaryFilesToo) {
    // With the four characters of the extension the names are 243 and 255 bytes long, and 255 is
    // the usual limit on Linux. A temporary name made by appending to the longer one could not be
    // created.
    for (const std::size_t length : {239U, 251U}) {
        const std::string base(length, 'n');
        WritePair(LinesOf({{1, 2, 0}}), 1, PathOf(base + ".trc"), PathOf(base + ".stp"));
        EXPECT_EQ(ReadFileBytes(base + ".stp"), "1\r\n");
        std::filesystem::remove(PathOf(base + ".trc"));
        std::filesystem::remove(PathOf(base + ".stp"));
    }
    EXPECT_TRUE(EntryNames().empty());
}

#ifndef _WIN32
// Where letter cases are told apart, the name asked for may not be the name
// written.
TEST_F(WritePairTest, GivesTheNamesOnDisk) {
    WriteFileBytes("run1.trc", "");
    WriteFileBytes("run1.stp", "0\r\n");
    // Both names differ in case from existing files, so those files are written and their spelling
    // is returned. The second call below finds no such match and gives back the name as asked.
    const WrittenPair written = WritePair(LinesOf({{1, 2, 0}}), 1, PathOf("Run1.trc"), PathOf("RUN1.STP"));
    EXPECT_EQ(written.trace, PathOf("run1.trc"));
    EXPECT_EQ(written.step, PathOf("run1.stp"));
    const WrittenPair fresh = WritePair(LinesOf({{1, 2, 0}}), 1, PathOf("New.trc"), PathOf("New.stp"));
    EXPECT_EQ(fresh.trace, PathOf("New.trc"));
}
#endif

TEST_F(WritePairTest, CountsTheLinesBeyondTheCount) {
    struct Case {
        std::string trace;
        std::uint32_t count;
        std::uint64_t beyond;
    };
    // Lines may end in LF or have no ending at the end of the file, and blank ones do not count.
    // Five asked of one line gives 0, not a wrapped unsigned difference. The byte 0x1a ends the
    // text, so in the last case only the second line is beyond the count. That literal is split
    // because the 3 would otherwise be read as part of the hex escape.
    for (const Case& c : {Case{"1,1,0\r\n2,2,0\r\n3,3,0\r\n", 1, 2}, Case{"1,1,0\n2,2,0", 0, 2},
                          Case{"1,1,0\r\n\r\n \t\r\n", 1, 0}, Case{"1,1,0\r\n", 5, 0},
                          Case{"1,1,0\r\n2,2,0\r\n\x1a"
                               "3,3,0\r\n",
                               1, 1}}) {
        WriteFileBytes("a.trc", c.trace);
        EXPECT_EQ(LinesBeyondCount(PathOf("a.trc"), c.count), c.beyond) << c.trace;
    }
}

#ifndef _WIN32
// A writer that died before its renames (here a child that ends at once)
// leaves its temporary file; the next write of the same target removes it,
// while another target's and a living writer's stay.
TEST_F(WritePairTest, RemovesTheTemporaryFilesDeadWritersOfTheNameLeft) {
    const auto leave_temporary_file = [&](const std::string& target) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child leaves through _exit, which runs no destructors, so the writer cannot
            // clean up and its temporary file stays.
            AtomicFileWriter writer(PathOf(target));
            writer.Write("1,1,1\r\n", 7);
            ::_exit(0);
        }
        // Waiting also reaps the child, so it is gone entirely and not a zombie when WritePair
        // runs.
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
    };
    // Stays open in this process until the test ends. The list taken next therefore holds its
    // temporary file alone, and the three children bring the total to four.
    AtomicFileWriter living(PathOf("a.trc"));
    const std::vector<std::string> others = EntryNames();
    leave_temporary_file("a.trc");
    leave_temporary_file("a.stp");
    leave_temporary_file("b.trc");
    const std::vector<std::string> with_living = EntryNames();
    ASSERT_EQ(with_living.size(), 4U);

    WritePair(LinesOf({{1, 2, 0}}), 1, PathOf("a.trc"), PathOf("a.stp"));
    std::vector<std::string> after = EntryNames();
    // Without the finished pair, two entries should be left: the living writer's file and the one
    // the child left for b.trc.
    std::erase(after, "a.trc");
    std::erase(after, "a.stp");
    ASSERT_EQ(after.size(), 2U) << "the dead writers' files of a.trc and a.stp were not removed";
    for (const std::string& name : after) {
        EXPECT_NE(std::find(with_living.begin(), with_living.end(), name), with_living.end()) << name;
    }
    // Just one of the survivors may date from before the children ran, and that is the living
    // writer's file.
    EXPECT_EQ(std::count_if(after.begin(), after.end(),
                            [&](const std::string& name) {
                                return std::find(others.begin(), others.end(), name) != others.end();
                            }),
              1)
        << "a.trc's living writer's file went";
    // Names this short fit in the folder even when the target's own name uses the full permitted
    // length.
    for (const std::string& name : after) EXPECT_LE(name.size(), 32U) << name;
}
#endif

}  // namespace
}  // namespace vellumar::testing
