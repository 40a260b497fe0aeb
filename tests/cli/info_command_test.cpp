#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/cli/cli_fixture.h"

namespace vellumar::testing {

using namespace vellumar::cli;
namespace {

using InfoCommand = testing::CliTest;

std::size_t LineCount(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST_F(InfoCommand, TellsTheFiguresOfAGoodPair) {
    WritePair("run1",
              {{100, 200, 0}, {110, 205, 1}, {120, 210, 1}, {130, 215, 3}, {140, 220, 2}, {1023, 767, 0}});
    EXPECT_EQ(Run({"--desktop", "simulated", "info", "run1"}), 0);
    EXPECT_EQ(Out(),
              "run1.trc and run1.stp: a valid recording\n"
              "Samples           6, 120 ms at 20 ms\n"
              "Extent            x 100 to 1023, y 200 to 767 (924 x 568 pixels)\n"
              "Monitor needed    1024 x 768 from 0,0\n"
              "Primary monitor   1024 x 768: the recording fits\n"
              "Left button       1 press, the longest 3 samples (60 ms)\n"
              "Right button      1 press, the longest 2 samples (40 ms)\n");
    EXPECT_EQ(Err(), "");
}

// 1,234 samples at 20 ms are 24,680 ms, shown as 24.7 s; at 5 ms the same files give 6,170 ms,
// shown as 6.2 s.
TEST_F(InfoCommand, TellsTheLengthAtTheIntervalAsked) {
    WritePair("run1", std::vector<TracePoint>(1234, TracePoint{5, 5, 0}));
    EXPECT_EQ(Run({"info", "run1.trc", "--interval", "20"}), 0);
    EXPECT_NE(Out().find("Samples           1,234, 24.7 s at 20 ms\n"), std::string::npos) << Out();
    EXPECT_EQ(Run({"info", "run1", "--interval", "5"}), 0);
    EXPECT_NE(Out().find("Samples           1,234, 6.2 s at 5 ms\n"), std::string::npos) << Out();
}

TEST_F(InfoCommand, SaysWhenTheRecordingDoesNotFitThePrimaryMonitor) {
    desktop_.SetScreenSize(800, 600);
    WritePair("wide", {{0, 0, 0}, {800, 10, 0}});
    EXPECT_EQ(Run({"info", "wide", "--desktop", "simulated"}), 0);
    EXPECT_NE(Out().find("Monitor needed    801 x 11 from 0,0\n"), std::string::npos) << Out();
    EXPECT_NE(Out().find("Primary monitor   800 x 600: the recording does not fit\n"), std::string::npos)
        << Out();
}

TEST_F(InfoCommand, SamplesLeftOfThePrimaryMonitorNeedAMonitorThere) {
    WritePair("left", {{-100, 10, 0}, {20, 30, 0}});
    EXPECT_EQ(Run({"info", "left", "--desktop", "simulated"}), 0);
    EXPECT_NE(Out().find("Extent            x -100 to 20, y 10 to 30 (121 x 21 pixels)\n"),
              std::string::npos);
    EXPECT_NE(Out().find("Monitor needed    none from 0,0: samples lie left of or above the primary monitor"),
              std::string::npos);
    EXPECT_NE(Out().find("the recording does not fit"), std::string::npos) << Out();
}

// A desktop that does not answer (a stopped X server) would hold info up,
// though the session has one: none is opened unless named.
TEST_F(InfoCommand, OpensNoDesktopUnlessOneIsNamed) {
    WritePair("run1", {{1, 2, 0}});
    for (const bool json : {false, true}) {
        std::vector<std::string> arguments{"--verbose", "info", "run1"};
        if (json) arguments.emplace_back("--json");
        EXPECT_EQ(Run(arguments), 0);
        EXPECT_EQ(Out().find(json ? "primary_monitor" : "Primary monitor"), std::string::npos) << Out();
        EXPECT_NE(Out().find(json ? "monitor_needed" : "Monitor needed    2 x 3 from 0,0\n"),
                  std::string::npos)
            << Out();
        EXPECT_EQ(Err(), "");
    }
    EXPECT_TRUE(requested_desktops_.empty()) << requested_desktops_.front();
}

TEST_F(InfoCommand, ADesktopAskedForByNameThatDoesNotOpenIsAFailure) {
    session_has_desktop_ = false;
    WritePair("run1", {{1, 2, 0}});
    EXPECT_EQ(Run({"info", "run1", "--desktop", "x11"}), 1);
    EXPECT_EQ(Out(), "");
    EXPECT_EQ(Err(), "vellumar10-cli: No X display: DISPLAY is not set.\n");
    EXPECT_EQ(requested_desktops_.back(), "x11");
}

#ifndef _WIN32
// On a file system that tells letter cases apart, the files are named as
// found, in the text and in JSON.
TEST_F(InfoCommand, NamesTheFilesFound) {
    WriteFile("Mixed.TRC", "1,1,0\r\n");
    WriteFile("MIXED.stp", "1\r\n");
    EXPECT_EQ(Run({"info", "mixed"}), 0) << Err();
    EXPECT_EQ(Out().rfind("Mixed.TRC and MIXED.stp: a valid recording\n", 0), 0U) << Out();
    EXPECT_EQ(Run({"info", "mixed", "--json"}), 0) << Err();
    EXPECT_NE(Out().find("\"Mixed.TRC\""), std::string::npos) << Out();
}
#endif

TEST_F(InfoCommand, ReportsUnknownCodesAndMissingLines) {
    WriteFile("odd.trc", "1,1,1\r\n2,2,9\r\n3,3,1\r\n");
    WriteFile("odd.stp", "5\r\n");
    EXPECT_EQ(Run({"info", "odd"}), 0);
    EXPECT_NE(Out().find("Trace lines       3 of 5; the other 2 samples replay as 0,0 with no button down (a "
                         "write of the pair cut off between its two files leaves a trace like this beside "
                         "the older count)\n"),
              std::string::npos)
        << Out();
    EXPECT_NE(Out().find("Left button       2 presses, the longest 1 sample (20 ms)\n"), std::string::npos)
        << Out();
    EXPECT_NE(
        Out().find("Unknown codes     1 sample has a button code outside 0 to 3: a replay injects nothing "
                   "for such a sample and the next, and the figures here count it as no button; the first is "
                   "sample 1 with code 9\n"),
        std::string::npos)
        << Out();
}

// A write cut off between its two renames leaves the new trace beside the
// old count; blank lines at the end are no such sign.
TEST_F(InfoCommand, SaysWhenTheTraceHoldsMoreLinesThanItsCount) {
    struct Case {
        std::string trace;
        std::string count;
        // Lines that hold a sample minus the count: 3 - 1 = 2 in the first case; empty and
        // space-only lines add nothing in the third.
        std::uint64_t beyond;
    };
    for (const Case& c : {Case{"1,1,0\r\n2,2,0\r\n3,3,0\r\n", "1", 2}, Case{"1,1,0\r\n2,2,0\r\n", "0", 2},
                          Case{"1,1,0\r\n\r\n  \r\n", "1", 0}, Case{"1,1,0\r\n", "1", 0}}) {
        WriteFile("cut.trc", c.trace);
        WriteFile("cut.stp", c.count + "\r\n");
        EXPECT_EQ(Run({"info", "cut"}), 0) << Err();
        const std::string row = "Lines beyond      " + std::to_string(c.beyond) +
                                " more lines than the count promises; they are not replayed";
        EXPECT_EQ(Out().find(row) != std::string::npos, c.beyond > 0) << Out();
        // For a surplus of 0 the full row could be missed through its wording alone, so the bare
        // label must be absent too.
        EXPECT_EQ(Out().find("Lines beyond") != std::string::npos, c.beyond > 0) << Out();
        EXPECT_EQ(Run({"info", "cut", "--json"}), 0) << Err();
        EXPECT_NE(Out().find("\"lines_beyond_count\": " + std::to_string(c.beyond) + ",\n"),
                  std::string::npos)
            << Out();
    }
}

TEST_F(InfoCommand, AnEmptyRecordingIsValid) {
    WritePair("empty", {});
    EXPECT_EQ(Run({"info", "empty"}), 0);
    EXPECT_NE(Out().find("Samples           0, 0 ms at 20 ms\n"), std::string::npos) << Out();
    EXPECT_NE(Out().find("Extent            none: the recording holds no samples\n"), std::string::npos);
    EXPECT_NE(Out().find("Left button       no presses\n"), std::string::npos);
}

// The pair on disk is named Default, so other letter cases must find it even where the file system
// tells them apart. A step file name leads to the same pair.
TEST_F(InfoCommand, FindsThePairUnderEitherLetterCaseAndExtension) {
    WritePair("Default", {{1, 2, 0}});
    for (const char* name : {"Default", "default", "DEFAULT.TRC", "Default.stp"}) {
        EXPECT_EQ(Run({"info", name}), 0) << name << ": " << Err();
    }
}

// One malformed or incomplete pair, with the fragment that its error line must contain.
struct BadPair {
    const char* trace;  // nullptr: no trace file
    const char* step;   // nullptr: no step file
    std::string says;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BadPair; without it a failing case is shown as raw bytes.
void PrintTo(const BadPair& c, std::ostream* out) { *out << c.says; }

// Inside vellumar::testing a plain testing:: names this project's namespace, so GoogleTest's own
// needs the leading colons.
class InfoCommandOnABadPair : public testing::CliTest, public ::testing::WithParamInterface<BadPair> {};

TEST_P(InfoCommandOnABadPair, PrintsTheErrorWithFileAndLineAndExitsWithOne) {
    if (GetParam().trace != nullptr) WriteFile("bad.trc", GetParam().trace);
    if (GetParam().step != nullptr) WriteFile("bad.stp", GetParam().step);
    EXPECT_EQ(Run({"info", "bad"}), 1);
    EXPECT_EQ(Out(), "");
    EXPECT_EQ(Err().rfind("vellumar10-cli: ", 0), 0U) << Err();
    EXPECT_NE(Err().find(GetParam().says), std::string::npos) << Err();
    EXPECT_EQ(LineCount(Err()), 1U) << Err();
}

INSTANTIATE_TEST_SUITE_P(
    Table, InfoCommandOnABadPair,
    ::testing::Values(BadPair{"1,2\r\n", "1\r\n", "\"bad.trc\" line 1"},
                      BadPair{"1,2,0\r\n3,4,0\r\nx,2,0\r\n", "3\r\n", "\"bad.trc\" line 3"},
                      BadPair{"1,2,0\r\n3,,0\r\n", "2\r\n", "\"bad.trc\" line 2"},
                      BadPair{"1,2,0\r\n", "one\r\n", "\"bad.stp\" is not a valid step file"},
                      BadPair{"1,2,0\r\n", "-1\r\n", "negative"},
                      BadPair{"1,2,0\r\n", "100000001\r\n", "more than 100000000"},
                      BadPair{"1,2,0\r\n", nullptr,
                              "No recording \"bad.trc\": its step file \"bad.stp\" does not exist"},
                      BadPair{nullptr, "1\r\n", "\"bad.trc\""}));

TEST_F(InfoCommand, JsonHoldsTheFigures) {
    WritePair("run1", {{100, 200, 1}, {110, 205, 1}, {-3, 210, 9}});
    EXPECT_EQ(Run({"info", "run1", "--json", "--interval", "10", "--desktop", "simulated"}), 0);
    EXPECT_EQ(Out(),
              "{\n"
              "  \"trace_file\": \"run1.trc\",\n"
              "  \"step_file\": \"run1.stp\",\n"
              "  \"valid\": true,\n"
              "  \"samples\": 3,\n"
              "  \"stored_lines\": 3,\n"
              "  \"lines_beyond_count\": 0,\n"
              "  \"interval_ms\": 10,\n"
              "  \"length_ms\": 30,\n"
              "  \"bounding_box\": {\n"
              "    \"min_x\": -3,\n"
              "    \"min_y\": 200,\n"
              "    \"max_x\": 110,\n"
              "    \"max_y\": 210\n"
              "  },\n"
              "  \"monitor_needed\": null,\n"
              "  \"primary_monitor\": {\n"
              "    \"width\": 1024,\n"
              "    \"height\": 768,\n"
              "    \"fits\": false\n"
              "  },\n"
              "  \"left_button\": {\n"
              "    \"presses\": 1,\n"
              "    \"longest_press_samples\": 2,\n"
              "    \"longest_press_ms\": 20\n"
              "  },\n"
              "  \"right_button\": {\n"
              "    \"presses\": 0,\n"
              "    \"longest_press_samples\": 0,\n"
              "    \"longest_press_ms\": 0\n"
              "  },\n"
              "  \"unknown_codes\": {\n"
              "    \"samples\": 1,\n"
              "    \"first_sample\": 2,\n"
              "    \"first_code\": 9\n"
              "  }\n"
              "}\n");
}

// Under --json the error appears twice: escaped inside the JSON output, and as the usual single
// line of error text.
TEST_F(InfoCommand, JsonOfABadPairSaysInvalidWithTheError) {
    WriteFile("bad.trc", "1,2\r\n");
    WriteFile("bad.stp", "1\r\n");
    EXPECT_EQ(Run({"info", "bad", "--json"}), 1);
    EXPECT_NE(Out().find("\"valid\": false,\n  \"error\": \"\\\"bad.trc\\\" line 1"), std::string::npos)
        << Out();
    EXPECT_EQ(LineCount(Err()), 1U);
}

}  // namespace
}  // namespace vellumar::testing
