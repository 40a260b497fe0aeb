/*
 * Checks how ReadStepCount takes the sample count from the start of a step file, and how
 * PairExists looks for that file. Accepted and faulty contents are two tables of raw bytes, each
 * written to a temporary file before the call. A file with nothing but white space counts as zero,
 * while a first word that is not a plain number within the limit raises a TraceError whose full
 * text is compared.
 */
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "tests/trace/temp_dir_test.h"
#include "trace/trace_error.h"
#include "trace/trace_file_pair.h"

namespace vellumar::testing {
namespace {

struct StepFileCase {
    std::string bytes;
    std::uint32_t count;
};

// Prints the bytes as an escaped literal, so control characters such as CR and Ctrl-Z stay visible
// in the test output.
void PrintTo(const StepFileCase& step_file, std::ostream* out) {
    *out << ::testing::PrintToString(step_file.bytes);
}

class ReadStepCountTest : public TempDirTest, public ::testing::WithParamInterface<StepFileCase> {};

TEST_P(ReadStepCountTest, ReadsTheFirstNumber) {
    WriteFileBytes("a.stp", GetParam().bytes);
    EXPECT_EQ(ReadStepCount(PathOf("a.stp")), GetParam().count);
}

// White space and blank lines before the number are skipped, and white space ends it: "12 rest of
// the line" gives 12. A Ctrl-Z ends it too, so "3\x1a" gives 3. 100000000 is the largest count
// accepted.
INSTANTIATE_TEST_SUITE_P(Layouts, ReadStepCountTest,
                         ::testing::Values(StepFileCase{"5\r\n", 5}, StepFileCase{"7", 7},
                                           StepFileCase{"0\r\n", 0}, StepFileCase{"007\r\n", 7},
                                           StepFileCase{"100000000\r\n", 100'000'000},
                                           StepFileCase{"  \r\n\t 42  \r\n", 42},
                                           StepFileCase{"\n\n12\n", 12}, StepFileCase{"\r\r12\r", 12},
                                           StepFileCase{"12 rest of the line\r\nx\r\n", 12},
                                           StepFileCase{"12\tx", 12}, StepFileCase{"3\x1a", 3},
                                           // Ctrl-Z ends the file, so nothing follows it.
                                           StepFileCase{"\x1a"
                                                        "5\r\n",
                                                        0},
                                           StepFileCase{"", 0}, StepFileCase{" \r\n\t\r\n  ", 0}));

struct BadStepFile {
    std::string bytes;
    std::string reason;
};

void PrintTo(const BadStepFile& bad, std::ostream* out) { *out << ::testing::PrintToString(bad.bytes); }

class ReadStepCountRejectTest : public TempDirTest, public ::testing::WithParamInterface<BadStepFile> {};

TEST_P(ReadStepCountRejectTest, NamesFileAndFault) {
    WriteFileBytes("a.stp", GetParam().bytes);
    try {
        ReadStepCount(PathOf("a.stp"));
        FAIL() << "accepted \"" << GetParam().bytes << "\"";
    } catch (const TraceError& error) {
        const std::string expected =
            "\"" + PathOf("a.stp").string() + "\" is not a valid step file: " + GetParam().reason;
        EXPECT_EQ(error.what(), expected);
    }
}

// 4294967295 would be -1 in a signed 32-bit integer, and -2147483649 does not fit one; each must
// still be reported with its true sign. A form feed is not skipped as white space. The last case
// has the value 1 but is 34 characters long and is refused for its length, whereas "007" is
// accepted.
INSTANTIATE_TEST_SUITE_P(
    Faults, ReadStepCountRejectTest,
    ::testing::Values(
        BadStepFile{"-5\r\n", "the sample count \"-5\" is negative"},
        BadStepFile{"-2147483649", "the sample count \"-2147483649\" is negative"},
        BadStepFile{"100000001\r\n", "the sample count \"100000001\" is more than 100000000"},
        BadStepFile{"2147483648", "the sample count \"2147483648\" is more than 100000000"},
        BadStepFile{"4294967295\r\n", "the sample count \"4294967295\" is more than 100000000"},
        BadStepFile{"abc\r\n", "\"abc\" is not a number"}, BadStepFile{"+5\r\n", "\"+5\" is not a number"},
        BadStepFile{"5x\r\n", "\"5x\" is not a number"}, BadStepFile{"-\r\n", "\"-\" is not a number"},
        BadStepFile{"\f5\r\n", "it does not start with a number"},
        BadStepFile{std::string(33, '0') + "1",
                    "\"0000000000000000000000000000000001\" is too long to be a sample count"}));

using StepFileTest = TempDirTest;

TEST_F(StepFileTest, MissingFileSaysWhy) {
    try {
        ReadStepCount(PathOf("run1.stp"));
        FAIL() << "read a missing file";
    } catch (const TraceError& error) {
        const std::string expected =
            "Cannot open \"" + PathOf("run1.stp").string() + "\": No such file or directory";
        EXPECT_EQ(error.what(), expected);
    }
}

TEST_F(StepFileTest, PairExistsAsksAboutTheStepFile) {
    // The trace file alone does not make a pair; the answer changes only once the step file is
    // there.
    EXPECT_FALSE(PairExists(PathOf("a.stp")));
    WriteFileBytes("a.trc", "1,2,3\r\n");
    EXPECT_FALSE(PairExists(PathOf("a.stp")));
    WriteFileBytes("a.stp", "1\r\n");
    EXPECT_TRUE(PairExists(PathOf("a.stp")));
}

}  // namespace
}  // namespace vellumar::testing
