/*
 * Checks the text form of one trace sample in both directions: a TracePoint is written as three
 * decimal integers joined by commas, and that text must parse back to an equal point. Two
 * parameterized suites run tables of good and bad lines through one test body each, while plain
 * tests cover inputs of a million characters and control bytes. A rejection is judged by the
 * message of the thrown TraceError, which must carry the quoted file name, the line number and the
 * reason in parentheses.
 */
#include "trace/sample_line.h"

#include <climits>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "trace/trace_error.h"

namespace vellumar::testing {
namespace {

struct FormattedSample {
    TracePoint point;
    std::string text;
};

// GoogleTest finds this overload through the parameter's type and prints the text instead of a
// dump of the object's bytes.
void PrintTo(const FormattedSample& sample, std::ostream* out) { *out << sample.text; }

class SampleLineFormatTest : public ::testing::TestWithParam<FormattedSample> {};

TEST_P(SampleLineFormatTest, WritesDecimalFieldsAndParsesBack) {
    char out[kMaxSampleLineLength];
    const std::size_t length = FormatSampleLine(GetParam().point, out);
    // The string is built from the returned length, so the check does not depend on a terminating
    // NUL in the buffer.
    EXPECT_EQ(std::string(out, length), GetParam().text);
    EXPECT_EQ(ParseSampleLine(GetParam().text, "t.trc", 1), GetParam().point);
}

INSTANTIATE_TEST_SUITE_P(Samples, SampleLineFormatTest,
                         ::testing::Values(FormattedSample{{512, 384, kLeftButton}, "512,384,1"},
                                           FormattedSample{{0, 0, kNoButton}, "0,0,0"},
                                           FormattedSample{{-1920, -1, kBothButtons}, "-1920,-1,3"},
                                           FormattedSample{{INT32_MAX, 1079, kRightButton},
                                                           "2147483647,1079,2"},
                                           // The longest line there is must fit the documented size.
                                           FormattedSample{{INT32_MIN, INT32_MIN, INT32_MIN},
                                                           "-2147483648,-2147483648,-2147483648"}));

TEST(SampleLineParseTest, AcceptsLeadingZerosAndMinusZero) {
    EXPECT_EQ(ParseSampleLine("007,-0,00", "t.trc", 1), (TracePoint{7, 0, 0}));
    // Leading zeros must not count towards the range: a million zeros followed by 5 is still X =
    // 5, so a parser that limits the number of digits would fail here.
    const std::string zeros(1'000'000, '0');
    EXPECT_EQ(ParseSampleLine(zeros + "5,1,2", "t.trc", 1), (TracePoint{5, 1, 2}));
}

struct BadLine {
    std::string line;
    std::string reason;
};

void PrintTo(const BadLine& bad, std::ostream* out) { *out << '"' << bad.line.substr(0, 40) << '"'; }

class SampleLineRejectTest : public ::testing::TestWithParam<BadLine> {};

TEST_P(SampleLineRejectTest, NamesFileLineAndFault) {
    try {
        ParseSampleLine(GetParam().line, "run1.trc", 7);
        FAIL() << "accepted \"" << GetParam().line << "\"";
    } catch (const TraceError& error) {
        const std::string message = error.what();
        // The colon after the 7 keeps a longer line number such as 71 from matching.
        EXPECT_NE(message.find("\"run1.trc\" line 7: "), std::string::npos) << message;
        EXPECT_NE(message.find("(" + GetParam().reason + ")"), std::string::npos) << message;
    }
}

// Text after the second comma belongs to Buttons as a whole, so "0,0,1,2" is reported as a bad
// Buttons value "1,2" and not as a fourth field.
INSTANTIATE_TEST_SUITE_P(
    Faults, SampleLineRejectTest,
    ::testing::Values(BadLine{"", "the line is empty"}, BadLine{"12", "Y and Buttons are missing"},
                      BadLine{"12,34", "Buttons is missing"}, BadLine{",34,0", "X is empty"},
                      BadLine{"12,,0", "Y is empty"}, BadLine{"12,34,", "Buttons is empty"},
                      BadLine{"12,x,0", "Y is not a number"}, BadLine{"--5,0,0", "X is not a number"},
                      BadLine{"+5,0,0", "X is not a number"}, BadLine{" 5,0,0", "X is not a number"},
                      BadLine{"5 ,0,0", "X is not a number"}, BadLine{"-,0,0", "X is not a number"},
                      BadLine{"0,0,1 ", "Buttons is not a number"},
                      BadLine{"0,0,1,2", "Buttons is not a number"},
                      BadLine{"0,0,0x1", "Buttons is not a number"},
                      BadLine{"2147483648,0,0", "X is out of range"},
                      BadLine{"0,-2147483649,0", "Y is out of range"},
                      BadLine{"0,0,99999999999999999999999", "Buttons is out of range"}));

TEST(SampleLineParseTest, QuotesOnlyTheStartOfAHugeLine) {
    const std::string line = std::string(1'000'000, '9') + ",0,0";
    try {
        ParseSampleLine(line, "run1.trc", 1);
        FAIL() << "accepted a line of a million digits";
    } catch (const TraceError& error) {
        const std::string message = error.what();
        // The message has to stay short although the line holds a million digits; the quoted part
        // therefore breaks off after some 9s with an ellipsis.
        EXPECT_LT(message.size(), 200U);
        EXPECT_NE(message.find("9...\""), std::string::npos) << message;
        EXPECT_NE(message.find("X is out of range"), std::string::npos) << message;
    }
}

TEST(SampleLineParseTest, ShowsUnprintableBytesAsQuestionMarks) {
    try {
        // The length 4 counts '1', ',' and the two control bytes, each of which must appear as one
        // question mark.
        ParseSampleLine(std::string("1,\x01\x7f", 4), "run1.trc", 2);
        FAIL() << "accepted control characters";
    } catch (const TraceError& error) {
        EXPECT_NE(std::string(error.what()).find("\"1,??\""), std::string::npos) << error.what();
    }
}

}  // namespace
}  // namespace vellumar::testing
