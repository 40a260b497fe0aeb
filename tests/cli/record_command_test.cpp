#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

#include "cli/stop_signal.h"
#include "tests/cli/cli_fixture.h"

namespace vellumar::testing {

using namespace vellumar::cli;
namespace {

using RecordCommand = testing::CliTest;

std::string Repeated(const std::string& line, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += line;
    return text;
}

// The runs of equal lines: the states a trace file passes through.
std::vector<std::string> States(const std::string& trace) {
    // How many samples a timed recording takes varies from run to run, but the order of its states
    // does not. Only neighbours are merged, so lines A, A, B, A give A, B, A. Text after the last
    // line end is ignored.
    std::vector<std::string> states;
    std::size_t start = 0;
    for (std::size_t end = trace.find("\r\n"); end != std::string::npos; end = trace.find("\r\n", start)) {
        const std::string line = trace.substr(start, end - start);
        if (states.empty() || states.back() != line) states.push_back(line);
        start = end + 2;
    }
    return states;
}

// Counts line ends, which is the number the step file has to hold; a last line without one would
// not count.
std::size_t Lines(const std::string& trace) {
    std::size_t count = 0;
    for (std::size_t at = trace.find("\r\n"); at != std::string::npos; at = trace.find("\r\n", at + 2))
        ++count;
    return count;
}

void SleepMilliseconds(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// 0.1 s at 5 ms is 100 / 5 = 20 samples, and the held left button gives each the code 1.
TEST_F(RecordCommand, ADurationGivesExactlyItsSamplesInThePairsFormat) {
    desktop_.SetPointer({300, 400});
    desktop_.SetButton(MouseButton::Left, true);
    EXPECT_EQ(Run({"record", "rec", "--interval", "5", "--duration", "0.1"}), 0) << Err();
    EXPECT_EQ(ReadFile("rec.trc"), Repeated("300,400,1\r\n", 20));
    EXPECT_EQ(ReadFile("rec.stp"), "20\r\n");
    EXPECT_EQ(Out(), "Recorded 20 samples (100 ms at 5 ms) to rec.trc and rec.stp\n");
    EXPECT_EQ(Err(), "");
    EXPECT_EQ(stop_signal_listeners_, 1);
}

// 30 ms at 20 ms is 1.5 samples, rounded up to 2; the summary tells the 40 ms recorded, not the 30
// ms asked for.
TEST_F(RecordCommand, FractionalDurationsRoundUpToAWholeSample) {
    EXPECT_EQ(Run({"record", "rec.trc", "--interval", "20", "--duration", "0.03"}), 0) << Err();
    EXPECT_EQ(ReadFile("rec.stp"), "2\r\n");
    EXPECT_EQ(Out(), "Recorded 2 samples (40 ms at 20 ms) to rec.trc and rec.stp\n");
}

// Without a duration the recording runs until Escape, which ends it with status 0. Right adds 2 to
// the code and left adds 1, so the codes go 0, 2, 3. Each pause of 60 ms leaves time for several
// samples of a state.
TEST_F(RecordCommand, RecordsThePointerAndBothButtonsAsTheyChange) {
    desktop_.SetPointer({10, 20});
    std::future<int> status = Start({"record", "path", "--interval", "5"});
    SleepMilliseconds(60);
    desktop_.SetPointer({-30, 40});
    desktop_.SetButton(MouseButton::Right, true);
    SleepMilliseconds(60);
    desktop_.SetButton(MouseButton::Left, true);
    SleepMilliseconds(60);
    desktop_.SetKey(Key::Escape, true);
    ASSERT_EQ(status.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(status.get(), 0);
    const std::string trace = ReadFile("path.trc");
    EXPECT_EQ(States(trace), (std::vector<std::string>{"10,20,0", "-30,40,2", "-30,40,3"}));
    EXPECT_EQ(ReadFile("path.stp"), std::to_string(Lines(trace)) + "\r\n");
}

// The parameter pairs a signal with the exit status it must lead to.
class RecordCommandInterrupted : public testing::CliTest,
                                 public ::testing::WithParamInterface<std::pair<StopSignal, int>> {};

TEST_P(RecordCommandInterrupted, StillWritesThePairAndExitsWith128PlusTheSignal) {
    desktop_.SetPointer({7, 8});
    std::future<int> status = Start({"record", "cut", "--interval", "5"});
    SleepMilliseconds(50);
    Signal(GetParam().first);
    ASSERT_EQ(status.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(status.get(), GetParam().second);
    const std::string trace = ReadFile("cut.trc");
    ASSERT_GT(Lines(trace), 0U);
    EXPECT_EQ(States(trace), (std::vector<std::string>{"7,8,0"}));
    EXPECT_EQ(ReadFile("cut.stp"), std::to_string(Lines(trace)) + "\r\n");
    // One sample, on a slow machine, is "1 sample".
    EXPECT_EQ(
        Out().rfind(
            "Recorded " + std::to_string(Lines(trace)) + (Lines(trace) == 1 ? " sample (" : " samples ("), 0),
        0U)
        << Out();
}

// The signal numbers are 2 for interrupt, 15 for terminate and 1 for hangup, so 128 + 15 = 143,
// for example.
INSTANTIATE_TEST_SUITE_P(Signals, RecordCommandInterrupted,
                         ::testing::Values(std::pair{StopSignal::Interrupt, 130},
                                           std::pair{StopSignal::Terminate, 143},
                                           std::pair{StopSignal::Hangup, 129}));

// The refusal names what exists, one file of the pair or both.
TEST_F(RecordCommand, ReplacesAnOldPairOfTheSameNameOnlyWhenAsked) {
    const std::string old_text(50 * 7, 'x');
    struct Case {
        std::vector<std::string> existing;
        std::string refusal;
    };
    const Case cases[] = {
        {{"rec.trc"}, "A trace file rec.trc exists already"},
        {{"rec.stp"}, "A step file rec.stp exists already"},
        {{"rec.trc", "rec.stp"}, "A recording rec.trc and rec.stp exists already"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove("rec.trc");
        std::filesystem::remove("rec.stp");
        for (const std::string& file : c.existing) WriteFile(file, old_text);
        EXPECT_EQ(Run({"record", "rec", "--interval", "5", "--duration", "0.01"}), 1);
        EXPECT_EQ(Err(), "vellumar10-cli: " + c.refusal + "; give --overwrite (-f) to replace it\n");
        for (const std::string& file : c.existing) EXPECT_EQ(ReadFile(file), old_text);
        EXPECT_EQ(std::filesystem::exists("rec.stp"), c.existing.size() > 1 || c.existing[0] == "rec.stp");
    }
    EXPECT_TRUE(requested_desktops_.empty());
    for (const char* overwrite : {"--overwrite", "-f"}) {
        WritePair("rec", std::vector<TracePoint>(50, TracePoint{1, 1, 1}));
        EXPECT_EQ(Run({"record", "rec", "--interval", "5", "--duration", "0.01", overwrite}), 0) << Err();
        EXPECT_EQ(ReadFile("rec.trc"), "0,0,0\r\n0,0,0\r\n");
        EXPECT_EQ(ReadFile("rec.stp"), "2\r\n");
    }
}

#ifndef _WIN32
// On a file system that tells letter cases apart, "Run1" replaces the "run1"
// pair it matches, and says so.
TEST_F(RecordCommand, NamesTheFilesReallyWritten) {
    WritePair("run1", {{1, 1, 1}});
    EXPECT_EQ(Run({"record", "Run1", "--interval", "5", "--duration", "0.01"}), 1);
    EXPECT_NE(Err().find("A recording run1.trc and run1.stp exists already"), std::string::npos) << Err();
    EXPECT_EQ(Run({"record", "Run1", "--interval", "5", "--duration", "0.01", "-f"}), 0) << Err();
    EXPECT_EQ(Out(), "Recorded 2 samples (10 ms at 5 ms) to run1.trc and run1.stp\n");
    EXPECT_EQ(ReadFile("run1.stp"), "2\r\n");
    EXPECT_FALSE(std::filesystem::exists("Run1.trc"));
}
#endif

// The result stays one line whatever the name holds. Windows names cannot
// hold a line end at all.
#ifndef _WIN32
TEST_F(RecordCommand, QuotesANameWithALineEnd) {
    EXPECT_EQ(Run({"record", "two\nlines", "--interval", "5", "--duration", "0.01"}), 0) << Err();
    EXPECT_EQ(Out(), "Recorded 2 samples (10 ms at 5 ms) to \"two\\nlines.trc\" and \"two\\nlines.stp\"\n");
    EXPECT_EQ(ReadFile("two\nlines.stp"), "2\r\n");
}
#endif

TEST_F(RecordCommand, WaitsTheDelayBeforeTheFirstSample) {
    desktop_.SetPointer({1, 1});
    err_is_terminal_ = true;
    std::future<int> status =
        Start({"record", "late", "--interval", "5", "--duration", "0.01", "--delay", "0.3"});
    SleepMilliseconds(100);
    // This falls about 100 ms into the 300 ms delay. Both samples must hold 2,2; a sample taken
    // before the delay was over would hold 1,1.
    desktop_.SetPointer({2, 2});
    ASSERT_EQ(status.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(status.get(), 0);
    EXPECT_EQ(ReadFile("late.trc"), "2,2,0\r\n2,2,0\r\n");
    EXPECT_EQ(Err().rfind("Recording late.trc starts in 300 ms.\n", 0), 0U) << Err();
}

TEST_F(RecordCommand, ASignalDuringTheDelayWritesNothing) {
    std::future<int> status = Start({"record", "late", "--delay", "30"});
    SleepMilliseconds(50);
    Signal(StopSignal::Interrupt);
    // The limit of 5 s is well below the 30 s delay, so passing shows that the signal cuts the
    // delay short.
    ASSERT_EQ(status.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(status.get(), 130);
    EXPECT_EQ(Err(), "vellumar10-cli: record interrupted before its first sample; nothing was written\n");
    EXPECT_FALSE(std::filesystem::exists("late.trc"));
    EXPECT_FALSE(std::filesystem::exists("late.stp"));
}

// Ctrl+Z stops a recording for a while: no button to let go, so the
// program only stops, and records on once continued.
TEST_F(RecordCommand, AStopForAWhileOnlyStopsTheProgram) {
    std::future<int> status = Start({"record", "paused", "--interval", "5"});
    SleepMilliseconds(30);
    Signal(StopSignal::TerminalStop);
    SleepMilliseconds(30);
    EXPECT_EQ(stops_until_continued_, 1);
    // The stop must not have ended the recording: Escape does that here, with status 0 and the
    // pair written.
    desktop_.SetKey(Key::Escape, true);
    ASSERT_EQ(status.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(status.get(), 0);
    EXPECT_TRUE(std::filesystem::exists("paused.stp"));
}

TEST_F(RecordCommand, NeedsADesktopThatReadsThePointer) {
    desktop_.SetReader(false);
    EXPECT_EQ(Run({"record", "rec", "--duration", "1"}), 1);
    EXPECT_EQ(
        Err(),
        "vellumar10-cli: Recording is not possible on this desktop (simulated): it does not let a program "
        "read the pointer and the buttons. Record on an X11 session (or on GNOME with the program's Shell "
        "extension); the pair then replays here.\n");
    EXPECT_FALSE(std::filesystem::exists("rec.trc"));
    EXPECT_FALSE(std::filesystem::exists("rec.stp"));
}

TEST_F(RecordCommand, SaysHowToLetItReadWhereTheDesktopTellsIt) {
    desktop_.SetReader(false, "Enable the extension, then log in again.");
    EXPECT_EQ(Run({"record", "rec", "--duration", "1"}), 1);
    EXPECT_EQ(Err(), "vellumar10-cli: Enable the extension, then log in again.\n");
    EXPECT_FALSE(std::filesystem::exists("rec.trc"));
}

// GNOME Shell disables its extensions while the screen is locked.
TEST_F(RecordCommand, ALostDesktopEndsItWithOneLineAndThePairWritten) {
    // The readings are lost before the first sample, so the pair is written with a count of 0. The
    // message then goes to the error text, and the usual summary is left out.
    desktop_.SetReadingsLost("The extension went.");
    EXPECT_EQ(Run({"record", "rec", "--interval", "5", "--duration", "10"}), 1);
    EXPECT_EQ(Err(),
              "vellumar10-cli: The extension went. The recording ended; 0 samples written to rec.trc and "
              "rec.stp.\n");
    EXPECT_EQ(ReadFile("rec.stp"), "0\r\n");
    EXPECT_EQ(Out(), "");
}

// Each target that cannot be written fails at once, before the desktop is
// opened, with one line naming it, and leaves nothing behind.
TEST_F(RecordCommand, ATargetThatCannotBeWrittenFailsBeforeRecording) {
    struct Case {
        std::string name;
        // A directory created under the name of a target file, or empty for none.
        std::string folder_in_the_way;
        std::string says;
    };
    for (const Case& c :
         {Case{"no-such-folder/rec", "", "no-such-folder"},
          Case{"step-is-folder", "step-is-folder.stp", "step-is-folder.stp\": Is a directory"},
          Case{"trace-is-folder", "trace-is-folder.trc", "trace-is-folder.trc\": Is a directory"}}) {
        if (!c.folder_in_the_way.empty()) std::filesystem::create_directory(c.folder_in_the_way);
        // The fixture collects requests over several runs, so the list is emptied to judge this
        // case alone.
        requested_desktops_.clear();
        // With -f, an existing recording cannot be the reason for the refusal.
        EXPECT_EQ(Run({"record", c.name, "--duration", "1", "-f"}), 1) << c.name;
        EXPECT_NE(Err().find(c.says), std::string::npos) << Err();
        // The first newline is also the last character, so there is exactly one line. Empty text
        // would pass as well, since npos equals 0 - 1, but the search above has ruled that out.
        EXPECT_EQ(Err().find('\n'), Err().size() - 1) << Err();
        EXPECT_TRUE(requested_desktops_.empty()) << c.name;
        std::size_t entries = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(".")) ++entries;
        EXPECT_EQ(entries, c.folder_in_the_way.empty() ? 0U : 1U) << c.name << " left files behind";
        // The next case counts the directory's entries again and must start from none.
        if (!c.folder_in_the_way.empty()) std::filesystem::remove(c.folder_in_the_way);
    }
}

// 15 ms at 5 ms is 3 samples, and all of them fail to read; that is a warning, not a failure, so
// the status stays 0.
TEST_F(RecordCommand, SaysWhenThePointerCouldNotBeRead) {
    desktop_.SetPointer({5, 6});
    desktop_.SetPositionReadsFail(true);
    EXPECT_EQ(Run({"record", "rec", "--interval", "5", "--duration", "0.015"}), 0);
    EXPECT_EQ(
        Err(),
        "vellumar10-cli: the pointer could not be read at 3 samples (it was on a screen this desktop does "
        "not drive); they hold the last position read\n");
}

TEST_F(RecordCommand, ShowsItsProgressOnATerminal) {
    err_is_terminal_ = true;
    EXPECT_EQ(Run({"record", "rec", "--interval", "5", "--duration", "0.05"}), 0);
    EXPECT_EQ(Err().rfind("Recording rec.trc every 5 ms; hold Esc or press Ctrl+C to stop.\n\r[", 0), 0U)
        << Err();
    const std::string last = Err().substr(Err().rfind('\r'));
    EXPECT_EQ(last.rfind("\r[########################]  10 / 10  0:00 left", 0), 0U) << last;
    desktop_.SetAbilities({.reads_keys = false, .watches_escape = false});
    std::future<int> status = Start({"record", "rec", "--interval", "5", "--overwrite"});
    SleepMilliseconds(40);
    Signal(StopSignal::Interrupt);
    EXPECT_EQ(status.get(), 130);
    EXPECT_EQ(
        Err().rfind(
            "Recording rec.trc every 5 ms; press Ctrl+C to stop (Esc cannot be read on this desktop).\n\r",
            0),
        0U)
        << Err();
    EXPECT_NE(Err().find(" samples, "), std::string::npos) << Err();
}

}  // namespace
}  // namespace vellumar::testing
