#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "cli/command_line.h"
#include "cli/help_texts.h"
#include "tests/cli/cli_fixture.h"

namespace vellumar::testing {

using namespace vellumar::cli;
namespace {

using Arguments = std::vector<std::string>;

// Gives the text "(accepted)" when the line is not refused, so a failing test shows that as the
// message it got instead of reading a null pointer.
std::string UsageMessage(const Arguments& arguments) {
    const Invocation invocation = ParseCommandLine(arguments);
    const auto* error = std::get_if<UsageError>(&invocation.action);
    return error != nullptr ? error->message : "(accepted)";
}

struct RefusedCase {
    Arguments arguments;
    // A part of the one line that says what is wrong.
    std::string says;
};

// A failing row is shown by the phrase it expects.
void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.says; }

class RefusedCommandLine : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedCommandLine, SaysWhyInOneLineAndExitsWithTwo) {
    // Only a part of the message has to match, so rows can leave out the words around it; a
    // failure prints the whole message.
    EXPECT_NE(UsageMessage(GetParam().arguments).find(GetParam().says), std::string::npos)
        << UsageMessage(GetParam().arguments);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedCommandLine,
    ::testing::Values(
        RefusedCase{{}, "no command given"}, RefusedCase{{"frobnicate"}, "unknown command \"frobnicate\""},
        RefusedCase{{"help", "frobnicate"}, "unknown command \"frobnicate\""},
        RefusedCase{{"--bogus"}, "unknown option \"--bogus\""},
        RefusedCase{{"record", "a", "--json"}, "unknown option \"--json\""},
        RefusedCase{{"record"}, "the NAME of a recording is missing"},
        RefusedCase{{"record", "a", "b"}, "one NAME only, but \"b\" follows \"a\""},
        RefusedCase{{"info", ""}, "the NAME is empty"},
        RefusedCase{{"record", "a", "--delay", "-1"}, "from 0 to 86400"},
        RefusedCase{{"record", "a", "--delay", "86401"}, "from 0 to 86400"},
        RefusedCase{{"record", "a", "--delay", "soon"}, "not \"soon\""},
        RefusedCase{{"record", "a", "--overwrite=yes"}, "--overwrite takes no value"},
        RefusedCase{{"replay", "a", "-f"}, "unknown option \"-f\""},
        RefusedCase{{"record", "a", "--interval", "4"}, "from 5 to 100, not \"4\""},
        RefusedCase{{"record", "a", "--interval", "101"}, "not \"101\""},
        RefusedCase{{"record", "a", "--interval=20ms"}, "not \"20ms\""},
        RefusedCase{{"record", "a", "--interval="}, "not \"\""},
        RefusedCase{{"replay", "a", "--interval"}, "--interval needs a value"},
        RefusedCase{{"record", "a", "--duration", "0"}, "above 0"},
        RefusedCase{{"record", "a", "--duration", "-1"}, "above 0"},
        RefusedCase{{"record", "a", "--duration", "nan"}, "not \"nan\""},
        RefusedCase{{"record", "a", "--duration", "1e3"}, "not \"1e3\""},
        RefusedCase{{"record", "a", "--duration", "10000000", "--interval", "5"}, "longer than a recording"},
        RefusedCase{{"replay", "a", "--from", "-1"}, "--from takes a sample number"},
        RefusedCase{{"replay", "a", "--from", "4294967296"}, "not \"4294967296\""},
        RefusedCase{{"replay", "a", "--from", "4294967301"}, "not \"4294967301\""},
        RefusedCase{{"replay", "a", "--from", "2147483648"}, "not \"2147483648\""},
        RefusedCase{{"replay", "a", "--from", "100000000"}, "from 0 to 99999999"},
        RefusedCase{{"replay", "a", "--repeat", "0"}, "1 or more"},
        RefusedCase{{"replay", "a", "--loop", "--repeat", "2"}, "cannot be used together"},
        RefusedCase{{"replay", "a", "--loop=yes"}, "--loop takes no value"},
        RefusedCase{{"replay", "a", "--offset", "5"}, "X,Y"},
        RefusedCase{{"replay", "a", "--offset", "5,y"}, "X,Y"},
        RefusedCase{{"replay", "a", "--offset", "1,2,3"}, "not \"1,2,3\""},
        RefusedCase{{"replay", "a", "--offset", "2147483648,0"}, "X,Y"},
        RefusedCase{{"plot", "a"}, "-o FILE.svg"}, RefusedCase{{"plot", "a", "-o"}, "--output needs a value"},
        RefusedCase{{"--desktop"}, "--desktop needs a value"},
        RefusedCase{{"--desktop=", "info", "a"}, "--desktop needs a name"}));

TEST(AcceptedCommandLine, RecordTakesItsIntervalAndFractionalDuration) {
    // One option has its value after an equals sign and the other as the next argument, so both
    // forms are covered. 2.5 is exact in binary, so comparing the doubles with EXPECT_EQ is sound.
    const Invocation invocation = ParseCommandLine({"record", "run1", "--interval=5", "--duration", "2.5"});
    const auto& record = std::get<RecordOptions>(invocation.action);
    EXPECT_EQ(record.name, "run1");
    EXPECT_EQ(record.interval_ms, 5);
    EXPECT_EQ(record.duration_seconds, 2.5);
}

// The message follows "vellumar10-cli: COMMAND: ", so it never names the
// command again.
TEST(RefusedCommandLine, TheMessageDoesNotRepeatTheCommand) {
    // The three lines have a missing, a surplus and an empty NAME.
    for (const Arguments& arguments :
         {Arguments{"record"}, Arguments{"replay", "a", "b"}, Arguments{"info", ""}}) {
        // A result of 0 would mean that the message begins with the command; the word may still
        // appear further on.
        EXPECT_NE(UsageMessage(arguments).rfind(arguments[0], 0), 0U) << UsageMessage(arguments);
    }
}

TEST(AcceptedCommandLine, RecordTakesItsDelayAndOverwriteInEitherSpelling) {
    // The short -f belongs to record; the table above expects replay to refuse it.
    for (const char* overwrite : {"--overwrite", "-f"}) {
        const Invocation invocation = ParseCommandLine({"record", "run1", "--delay", "2.5", overwrite});
        const auto& record = std::get<RecordOptions>(invocation.action);
        EXPECT_EQ(record.delay_seconds, 2.5);
        EXPECT_TRUE(record.overwrite) << overwrite;
    }
    const Invocation without = ParseCommandLine({"record", "run1"});
    const auto& plain = std::get<RecordOptions>(without.action);
    // Without the options there is no delay and overwriting stays off, so it has to be asked for.
    EXPECT_EQ(plain.delay_seconds, 0);
    EXPECT_FALSE(plain.overwrite);
}

TEST(AcceptedCommandLine, RecordWithoutOptionsRunsUntilStoppedAtTwentyMilliseconds) {
    const Invocation invocation = ParseCommandLine({"record", "run1"});
    const auto& record = std::get<RecordOptions>(invocation.action);
    EXPECT_EQ(record.interval_ms, 20);
    // No value stands for no time limit. Zero could not be typed for that, since --duration must
    // be above 0.
    EXPECT_FALSE(record.duration_seconds.has_value());
}

TEST(AcceptedCommandLine, ReplayTakesStartOffsetAndRepeatInAnyOrder) {
    // The name stands between the options, and "-5,7" starts with a dash but must still be taken
    // as the value of --offset.
    const Invocation invocation = ParseCommandLine(
        {"replay", "--repeat", "2", "run1", "--offset", "-5,7", "--from", "3", "--interval", "100"});
    const auto& replay = std::get<ReplayOptions>(invocation.action);
    EXPECT_EQ(replay.name, "run1");
    EXPECT_EQ(replay.passes, 2U);
    EXPECT_EQ(replay.offset_x, -5);
    EXPECT_EQ(replay.offset_y, 7);
    EXPECT_EQ(replay.from, 3U);
    EXPECT_EQ(replay.interval_ms, 100);
}

TEST(AcceptedCommandLine, ReplayPlaysOnceByDefaultAndLoopPlaysUntilStopped) {
    EXPECT_EQ(std::get<ReplayOptions>(ParseCommandLine({"replay", "a"}).action).passes, 1U);
    // Zero passes means playing until stopped. It is reached through --loop only, since --repeat
    // refuses 0.
    EXPECT_EQ(std::get<ReplayOptions>(ParseCommandLine({"replay", "a", "--loop"}).action).passes, 0U);
}

TEST(AcceptedCommandLine, InfoAndPlotTakeTheirOptions) {
    const Invocation invocation = ParseCommandLine({"info", "--json", "a.trc", "--interval", "10"});
    const auto& info = std::get<InfoOptions>(invocation.action);
    // The name is kept as typed, with its extension; the parser does not cut it off.
    EXPECT_EQ(info.name, "a.trc");
    EXPECT_TRUE(info.json);
    EXPECT_EQ(info.interval_ms, 10);
    // Both spellings fill the same field, whether they stand after the name or before it.
    EXPECT_EQ(std::get<PlotOptions>(ParseCommandLine({"plot", "a", "-o", "a.svg"}).action).output, "a.svg");
    EXPECT_EQ(std::get<PlotOptions>(ParseCommandLine({"plot", "--output=b.svg", "a"}).action).output,
              "b.svg");
}

TEST(AcceptedCommandLine, GlobalOptionsGoBeforeOrAfterTheCommand) {
    // Global options land in invocation.global, apart from the options of the command, so their
    // place in the line makes no difference.
    const Invocation before = ParseCommandLine({"--desktop", "simulated", "--verbose", "info", "a"});
    EXPECT_EQ(before.global.desktop, "simulated");
    EXPECT_TRUE(before.global.verbose);
    const Invocation after = ParseCommandLine({"info", "a", "--desktop=x11"});
    EXPECT_EQ(after.global.desktop, "x11");
    EXPECT_FALSE(after.global.verbose);
}

TEST(AcceptedCommandLine, DoubleDashEndsTheOptions) {
    // After "--" the word "--json" is a name and not an option, which is how a recording whose
    // name begins with a dash can be given.
    EXPECT_EQ(std::get<InfoOptions>(ParseCommandLine({"info", "--", "--json"}).action).name, "--json");
}

TEST(AcceptedCommandLine, HelpAndVersionAnswerByThemselves) {
    // Unpacks the text of an answer; a line that gives anything else makes std::get throw and ends
    // the test.
    const auto text = [](const Arguments& arguments) {
        return std::get<TextAnswer>(ParseCommandLine(arguments).action).text;
    };
    EXPECT_EQ(text({"--version"}), std::string("vellumar10-cli ") + EXPECTED_VERSION + "\n");
    EXPECT_EQ(text({"--help"}), ProgramHelp());
    EXPECT_EQ(text({"-h"}), ProgramHelp());
    EXPECT_EQ(text({"help"}), ProgramHelp());
    EXPECT_EQ(text({"record", "--help"}), RecordHelp());
    EXPECT_EQ(text({"help", "replay"}), ReplayHelp());
    EXPECT_EQ(text({"info", "-h"}), InfoHelp());
    // Help wins over other mistakes in the line: -o is missing and 3 lies outside the 5 to 100
    // that record accepts, yet the help text is the answer.
    EXPECT_EQ(text({"plot", "a", "--interval", "3", "--help"}), PlotHelp());
}

TEST(HelpTexts, EachCommandShowsItsUsageAndTheGlobalOptions) {
    // Each row pairs a help text with the usage line it must contain. The two options searched for
    // in the loop are shared by all four commands.
    for (const auto& [help, usage] : {std::pair{RecordHelp(), "vellumar10-cli record NAME"},
                                      std::pair{ReplayHelp(), "vellumar10-cli replay NAME"},
                                      std::pair{InfoHelp(), "vellumar10-cli info NAME"},
                                      std::pair{PlotHelp(), "vellumar10-cli plot NAME -o FILE.svg"}}) {
        EXPECT_NE(help.find(usage), std::string::npos) << help;
        EXPECT_NE(help.find("--desktop NAME"), std::string::npos) << help;
        EXPECT_NE(help.find("--interval MS"), std::string::npos) << help;
    }
}

// Inside this namespace the name testing means vellumar::testing, which is why GoogleTest's own
// classes are written with a leading "::".
class ProgramExit : public testing::CliTest {};

TEST_F(ProgramExit, UsageErrorIsOneLineOnStderrNamingTheCommandsHelp) {
    // There is no recording "a" in the fresh working folder, but the complaint is about --repeat,
    // so the arguments are judged before any file is looked for.
    EXPECT_EQ(Run({"replay", "a", "--repeat", "0"}), 2);
    EXPECT_EQ(Out(), "");
    EXPECT_EQ(Err(),
              "vellumar10-cli: replay: --repeat takes how many times to play, 1 or more, not \"0\" "
              "(see 'vellumar10-cli replay --help')\n");
    // No command was recognised here, so the message has no command in front and points to the
    // general help.
    EXPECT_EQ(Run({"--bogus"}), 2);
    EXPECT_EQ(Err(), "vellumar10-cli: unknown option \"--bogus\" (see 'vellumar10-cli --help')\n");
}

// UTF-8 is shown as UTF-8, as in every other message; control characters and
// bytes that are no UTF-8 as "?".
TEST_F(ProgramExit, UsageErrorsShowUtf8AsItIs) {
    struct Case {
        std::string option;
        std::string shown;
    };
    const Case cases[] = {
        {"--été", "\"--été\""},     {"--日本", "\"--日本\""}, {"--a\nb", "\"--a?b\""},
        {"--\xff\xfe", "\"--??\""}, {"--\xc3", "\"--?\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run({c.option}), 2);
        EXPECT_EQ(Err(), "vellumar10-cli: unknown option " + c.shown + " (see 'vellumar10-cli --help')\n");
    }
}

TEST_F(ProgramExit, UnknownDesktopIsAUsageErrorListingTheKnownOnes) {
    // The recording exists, so the status 2 can only come from the desktop's name.
    WritePair("a", {{1, 2, 0}});
    EXPECT_EQ(Run({"--desktop", "wayland", "info", "a"}), 2);
    EXPECT_EQ(Err(),
              "vellumar10-cli: there is no desktop \"wayland\"; this build knows x11 or simulated "
              "(see 'vellumar10-cli --help')\n");
    // The name is compared with the known names first, so the desktop factory is never called with
    // "wayland".
    EXPECT_TRUE(requested_desktops_.empty());
}

TEST_F(ProgramExit, HelpAndVersionGoToStdoutWithSuccess) {
    EXPECT_EQ(Run({"--version"}), 0);
    EXPECT_EQ(Out(), std::string("vellumar10-cli ") + EXPECTED_VERSION + "\n");
    EXPECT_EQ(Err(), "");
    // The second run replaces the stored output, so the command's help is compared as a whole text
    // with nothing left over from the version.
    EXPECT_EQ(Run({"record", "--help"}), 0);
    EXPECT_EQ(Out(), RecordHelp());
    EXPECT_EQ(Err(), "");
}

TEST_F(ProgramExit, NoWorkBeforeTheCommandLineIsRight) {
    // An interval of 3 is below the minimum of 5. The program must stop there, before it listens
    // for signals, asks for a desktop or creates the trace file in the working folder.
    EXPECT_EQ(Run({"record", "a", "--interval", "3"}), 2);
    EXPECT_EQ(stop_signal_listeners_, 0);
    EXPECT_TRUE(requested_desktops_.empty());
    EXPECT_FALSE(std::filesystem::exists("a.trc"));
}

}  // namespace
}  // namespace vellumar::testing
