#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "cli/stop_signal.h"
#include "tests/cli/cli_fixture.h"

namespace vellumar::testing {

using namespace vellumar::cli;
namespace {

using ReplayCommand = testing::CliTest;

// The expected action for one sample. Keep means that the button's state does not change there, so
// a button held over several samples shows Press at the first and Keep after it.
DesktopAction Injected(std::optional<Pixel> move_to, ButtonAction left = ButtonAction::Keep,
                       ButtonAction right = ButtonAction::Keep) {
    return {DesktopAction::Kind::Injection, PointerEvent{move_to, left, right}};
}

// Carries no pixel, while a sample's injection has one, so the two never compare equal and a
// search for this value finds only a release made by a stop or an end.
const DesktopAction kReleaseBoth = Injected(std::nullopt, ButtonAction::Release, ButtonAction::Release);

// Counts every recorded action, the closing release included, not just the pointer moves.
std::size_t Injections(const std::vector<DesktopAction>& actions) { return actions.size(); }

// The third number of a point holds the buttons as bits, 1 for left and 2 for right. Codes 0, 1,
// 3, 0 therefore give a left press at sample 1, a right press at sample 2 and both releases at
// sample 3. The offset turns 110,120 into 120,115. --from shortens the first pass only, so 3 + 4
// samples and the closing release make eight actions.
TEST_F(ReplayCommand, PlaysExactPixelsWithButtonsAtTheirSamplesFromTheStartWithOffsetTwice) {
    WritePair("run", {{100, 100, 0}, {110, 120, 1}, {130, 140, 3}, {150, 160, 0}});
    EXPECT_EQ(Run({"replay", "run", "--interval", "5", "--from", "1", "--offset", "10,-5", "--repeat", "2"}),
              0)
        << Err();
    const auto press = ButtonAction::Press;
    const auto release = ButtonAction::Release;
    const auto keep = ButtonAction::Keep;
    EXPECT_EQ(desktop_.Actions(), (std::vector<DesktopAction>{
                                      // The first pass from sample 1.
                                      Injected(Pixel{120, 115}, press, keep),
                                      Injected(Pixel{140, 135}, keep, press),
                                      Injected(Pixel{160, 155}, release, release),
                                      // The wrap tick injects nothing; the second pass from 0.
                                      Injected(Pixel{110, 95}),
                                      Injected(Pixel{120, 115}, press, keep),
                                      Injected(Pixel{140, 135}, keep, press),
                                      Injected(Pixel{160, 155}, release, release),
                                      kReleaseBoth,
                                  }));
    // The line gives the length of the recording, 4 samples, although the first pass played only 3
    // of them.
    EXPECT_EQ(Out(), "Replayed run.trc at 5 ms: 4 samples, 2 passes\n");
    EXPECT_EQ(Err(), "");
    EXPECT_EQ(stop_signal_listeners_, 1);
}

TEST_F(ReplayCommand, EscEndsTheReplayWithBothButtonsReleased) {
    WritePair("run", {{1, 1, 1}, {2, 2, 1}, {3, 3, 1}});
    std::future<int> status = Start({"replay", "run", "--interval", "5", "--loop"});
    // Three samples make three injections a pass, so a fourth action means that the replay has
    // gone past its first pass.
    ASSERT_TRUE(WaitForActions([](const auto& actions) { return Injections(actions) >= 4; }));
    desktop_.SetKey(Key::Escape, true);
    // get() has no time limit; the bounded wait makes a replay that ignores Esc fail here instead
    // of hanging there.
    ASSERT_EQ(status.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(status.get(), 0);
    EXPECT_EQ(desktop_.Actions().back(), kReleaseBoth);
    EXPECT_FALSE(desktop_.ButtonDown(MouseButton::Left));
    // rfind from position 0 can match only at the very start, so this asks whether the output
    // begins with the text. The sample number depends on timing and is left out.
    EXPECT_EQ(Out().rfind("Replayed run.trc at 5 ms until Esc was held at sample ", 0), 0U) << Out();
    EXPECT_NE(Out().find(" in pass "), std::string::npos) << Out();
    EXPECT_EQ(Err(), "");
}

// Each parameter pairs a signal with the exit status it must lead to.
class ReplayCommandInterrupted : public testing::CliTest,
                                 public ::testing::WithParamInterface<std::pair<StopSignal, int>> {};

TEST_P(ReplayCommandInterrupted, LetsGoOfTheButtonsAndExitsWith128PlusTheSignal) {
    // Code 3 at every sample keeps both buttons down wherever the signal lands, so the replay has
    // to let go of both.
    WritePair("held", {{1, 1, 3}, {2, 2, 3}, {3, 3, 3}});
    std::future<int> status = Start({"replay", "held", "--interval", "5", "--loop"});
    ASSERT_TRUE(WaitForActions([](const auto& actions) { return Injections(actions) >= 2; }));
    // Without this check the expectations after the signal would also hold for a replay that had
    // never pressed anything.
    ASSERT_TRUE(desktop_.ButtonDown(MouseButton::Left));
    Signal(GetParam().first);
    ASSERT_EQ(status.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(status.get(), GetParam().second);
    EXPECT_FALSE(desktop_.ButtonDown(MouseButton::Left));
    EXPECT_FALSE(desktop_.ButtonDown(MouseButton::Right));
    EXPECT_EQ(desktop_.Actions().back(), kReleaseBoth);
    EXPECT_NE(Err().find("vellumar10-cli: replay interrupted at sample "), std::string::npos) << Err();
    EXPECT_NE(Err().find("; both buttons are up\n"), std::string::npos) << Err();
}

// The statuses are 128 plus the signal's number: SIGINT is 2 and gives 130, SIGTERM is 15 and
// gives 143. The numbers of SIGUSR1 and SIGUSR2 differ between systems; 138 and 140 rest on 10 and
// 12, as on common Linux machines.
INSTANTIATE_TEST_SUITE_P(
    Signals, ReplayCommandInterrupted,
    ::testing::Values(std::pair{StopSignal::Interrupt, 130}, std::pair{StopSignal::Terminate, 143},
                      std::pair{StopSignal::Hangup, 129}, std::pair{StopSignal::Quit, 131},
                      std::pair{StopSignal::User1, 138}, std::pair{StopSignal::User2, 140},
                      std::pair{StopSignal::BrokenPipe, 141}, std::pair{StopSignal::Alarm, 142}));

// Wherever more than one pass is played, the line says which one was cut.
TEST_F(ReplayCommand, TheInterruptLineGivesThePassWhereThereAreSeveral) {
    struct Case {
        std::vector<std::string> passes;
        std::string says;
    };
    // At 5 ms a sample, 400 samples take about two seconds, which leaves ample time for the signal
    // to arrive within pass 1.
    WritePair("long", std::vector<TracePoint>(400, TracePoint{1, 1, 0}));
    // The "; both" at the end of each text pins what stands before it: a single pass must not be
    // numbered, --repeat gives the total, and --loop has a pass number but no total.
    for (const Case& c : {Case{{}, " of 400; both"}, Case{{"--repeat", "3"}, " of 400 in pass 1 of 3; both"},
                          Case{{"--loop"}, " of 400 in pass 1; both"}}) {
        std::vector<std::string> arguments{"replay", "long", "--interval", "5"};
        arguments.insert(arguments.end(), c.passes.begin(), c.passes.end());
        std::future<int> status = Start(arguments);
        ASSERT_TRUE(WaitForActions([](const auto& actions) { return Injections(actions) >= 3; }));
        Signal(StopSignal::Interrupt);
        ASSERT_EQ(status.wait_for(std::chrono::seconds(5)), std::future_status::ready);
        EXPECT_EQ(status.get(), 130);
        EXPECT_NE(Err().find(c.says), std::string::npos) << Err();
        // The next case waits for three actions of its own; those of this run would satisfy that
        // wait before its replay had started.
        desktop_.ClearActions();
    }
}

TEST_F(ReplayCommand, AnOffsetReachesAsFarAsTheWindowsSliders) {
    struct Case {
        std::string offset;
        int status;
    };
    WritePair("run", {{100, 100, 0}});
    // The limits themselves are allowed: half of 1024 x 768 is 512 and 384, so 512 passes and 513
    // does not. The last case is the largest signed 32-bit number, where adding the sample's x of
    // 100 would no longer fit in 32 bits.
    for (const Case& c : {Case{"512,-384", 0}, Case{"-512,384", 0}, Case{"513,0", 2}, Case{"-513,0", 2},
                          Case{"0,385", 2}, Case{"0,-385", 2}, Case{"2147483647,1", 2}}) {
        // The accepted cases inject, so the list has to start empty for a refused case to show
        // that it injected nothing.
        desktop_.ClearActions();
        EXPECT_EQ(Run({"replay", "run", "--interval", "5", "--offset", c.offset}), c.status) << c.offset;
        // The rest applies to refused offsets, which count as a usage error with status 2, unlike
        // the status 1 of a replay that cannot be carried out.
        if (c.status == 0) continue;
        EXPECT_EQ(Err(),
                  "vellumar10-cli: replay: --offset reaches as far as the window's offset sliders, half "
                  "the primary monitor (1024 x 768) either way: X from -512 to 512, Y from -384 to 384, "
                  "not " +
                      c.offset + " (see 'vellumar10-cli replay --help')\n");
        EXPECT_TRUE(desktop_.Actions().empty()) << c.offset;
    }
}

// Ctrl+Z: the buttons come up before the program stops; continued, it plays
// on from the sample it had reached and presses again what that holds.
TEST_F(ReplayCommand, AStopForAWhileReleasesTheButtonsAndTheReplayGoesOnAfter) {
    // The left button is down at every sample, so playing on its own presses it once, at the
    // first; a second press in pass 1 can come only from going on after the stop.
    WritePair("held", std::vector<TracePoint>(400, TracePoint{5, 5, 1}));
    std::future<int> status = Start({"replay", "held", "--interval", "5", "--repeat", "2"});
    ASSERT_TRUE(WaitForActions([](const auto& actions) { return Injections(actions) >= 3; }));
    ASSERT_TRUE(desktop_.ButtonDown(MouseButton::Left));
    Signal(StopSignal::TerminalStop);
    // A press after the release of the stop.
    const auto pressed_again = [&](const std::vector<DesktopAction>& actions) {
        const auto release = std::find(actions.begin(), actions.end(), kReleaseBoth);
        // The test against end() must come before release + 1, since stepping past the end is
        // undefined. The first kReleaseBoth is the one made for the stop, as the replay is still
        // far from its own end.
        return stops_until_continued_ == 1 && release != actions.end() &&
               std::any_of(release + 1, actions.end(), [](const DesktopAction& action) {
                   return action.event.left == ButtonAction::Press;
               });
    };
    ASSERT_TRUE(WaitForActions(pressed_again));
    EXPECT_FALSE(buttons_down_when_stopped_);
    EXPECT_TRUE(desktop_.ButtonDown(MouseButton::Left));
    Signal(StopSignal::Interrupt);
    ASSERT_EQ(status.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(status.get(), 130);
    EXPECT_FALSE(desktop_.ButtonDown(MouseButton::Left));
    // Pass 1 shows that the replay went on from where it was and did not count the stop as the end
    // of a pass.
    EXPECT_NE(Err().find(" in pass 1 of 2; both buttons are up"), std::string::npos) << Err();
}

// What the session's lock answers, set by the test.
class FixedReplayLock final : public ReplayLock {
public:
    // The same answer is given at every Take, whether or not Release was called. Its text names
    // the holder for HeldElsewhere and gives the reason for Failed.
    explicit FixedReplayLock(ReplayLockResult answer) : answer_(std::move(answer)) {}
    ReplayLockResult Take() override { return answer_; }
    void Release() override {}

private:
    ReplayLockResult answer_;
};

TEST_F(ReplayCommand, ASecondReplayOnTheDesktopIsRefusedNamingTheFirst) {
    struct Case {
        ReplayLockResult answer;
        std::string says;
    };
    WritePair("run", {{1, 1, 1}});
    // A holder that left no name is called "a Vellumar10 program" instead of leaving the brackets
    // empty.
    for (const Case& c :
         {Case{{ReplayLockResult::Outcome::HeldElsewhere, "vellumar10-cli, process 42"},
               "Another replay is running on this desktop (vellumar10-cli, process 42); stop it first."},
          Case{{ReplayLockResult::Outcome::HeldElsewhere, ""},
               "Another replay is running on this desktop (a Vellumar10 program); stop it first."},
          Case{{ReplayLockResult::Outcome::Failed, "/run/x.lock: Permission denied"},
               "Cannot tell whether another replay runs on this desktop: the lock /run/x.lock: Permission "
               "denied."}}) {
        // The answer is copied into the factory, which stays in the fixture after the loop, when
        // the case it came from is gone.
        replay_lock_ = [answer = c.answer](Desktop&) { return std::make_unique<FixedReplayLock>(answer); };
        EXPECT_EQ(Run({"replay", "run", "--interval", "5"}), 1);
        EXPECT_EQ(Err(), "vellumar10-cli: " + c.says + "\n");
        // Not even the closing release is injected: it could let go of a button that the other
        // replay holds down.
        EXPECT_TRUE(desktop_.Actions().empty());
    }
}

TEST_F(ReplayCommand, WhereEscCannotBeReadItDoesNotStopTheReplay) {
    desktop_.SetAbilities({.reads_keys = false, .watches_escape = false});
    desktop_.SetKey(Key::Escape, true);
    err_is_terminal_ = true;
    WritePair("run", {{1, 1, 0}, {2, 2, 0}, {3, 3, 0}});
    EXPECT_EQ(Run({"replay", "run", "--interval", "5"}), 0);
    EXPECT_EQ(desktop_.Actions().size(), 4U);
    EXPECT_EQ(
        Err().rfind(
            "Replaying run.trc every 5 ms; press Ctrl+C to stop (Esc cannot be read on this desktop).\n", 0),
        0U)
        << Err();
}

TEST_F(ReplayCommand, ShowsProgressOnlyOnATerminal) {
    WritePair("run", std::vector<TracePoint>(20, TracePoint{4, 4, 0}));
    EXPECT_EQ(Run({"replay", "run", "--interval", "5"}), 0);
    EXPECT_EQ(Err(), "");
    err_is_terminal_ = true;
    EXPECT_EQ(Run({"replay", "run", "--interval", "5", "--from", "5"}), 0);
    EXPECT_EQ(Err().rfind("Replaying run.trc every 5 ms; hold Esc or press Ctrl+C to stop.\n\r[", 0), 0U)
        << Err();
    // The last drawing shows the whole recording played, and ends its line.
    const std::string last = Err().substr(Err().rfind('\r'));
    EXPECT_EQ(last.rfind("\r[########################]  20 / 20  0:00 left", 0), 0U) << last;
    EXPECT_EQ(Err().back(), '\n');
}

TEST_F(ReplayCommand, AFailedInjectionIsAFailureWithItsReason) {
    desktop_.SetInjectionFailure("The X server maps no physical button to the right button.");
    // Code 2 presses the right button at the very first sample. The desktop's reason must reach
    // the user word for word.
    WritePair("run", {{1, 1, 2}, {2, 2, 0}});
    EXPECT_EQ(Run({"replay", "run", "--interval", "5"}), 1);
    EXPECT_EQ(Err(), "vellumar10-cli: The X server maps no physical button to the right button.\n");
}

// Samples are numbered from 0, so with two of them 2 is the first number refused. An empty
// recording has no last sample to name and gets a wording of its own.
TEST_F(ReplayCommand, RefusesAStartBeyondTheLastSample) {
    WritePair("run", {{1, 1, 0}, {2, 2, 0}});
    EXPECT_EQ(Run({"replay", "run", "--from", "2"}), 1);
    EXPECT_EQ(Err(), "vellumar10-cli: --from 2 lies beyond run.trc, whose last sample is 1\n");
    EXPECT_TRUE(desktop_.Actions().empty());
    WritePair("empty", {});
    EXPECT_EQ(Run({"replay", "empty", "--from", "1"}), 1);
    EXPECT_EQ(Err(), "vellumar10-cli: --from 1 lies beyond empty.trc, which holds no samples\n");
}

TEST_F(ReplayCommand, FailsInOneLineWithoutADesktopOrWithABadPair) {
    WritePair("run", {{1, 1, 0}});
    session_has_desktop_ = false;
    EXPECT_EQ(Run({"replay", "run"}), 1);
    EXPECT_EQ(Err(), "vellumar10-cli: No X display: DISPLAY is not set.\n");
    // The desktop is given back so that the runs below fail because of their recordings.
    session_has_desktop_ = true;
    EXPECT_EQ(Run({"replay", "missing"}), 1);
    EXPECT_EQ(Err(),
              "vellumar10-cli: No recording \"missing.trc\": its step file \"missing.stp\" does not exist\n");
    WriteFile("run.trc", "1,1,0\r\n1,1\r\n");
    WriteFile("run.stp", "2\r\n");
    EXPECT_EQ(Run({"replay", "run"}), 1);
    EXPECT_NE(Err().find("\"run.trc\" line 2"), std::string::npos) << Err();
    EXPECT_TRUE(desktop_.Actions().empty());
}

TEST_F(ReplayCommand, TheSimulatedDesktopIsOpenedOnlyByName) {
    WritePair("run", {{1, 1, 0}});
    EXPECT_EQ(Run({"replay", "run", "--desktop", "simulated", "--interval", "5", "--verbose"}), 0);
    // Comparing the whole list also shows that the desktop was asked for just once.
    EXPECT_EQ(requested_desktops_, (std::vector<std::string>{"simulated"}));
    EXPECT_EQ(Err(), "vellumar10-cli: Using the simulated desktop, as asked.\n");
}

}  // namespace
}  // namespace vellumar::testing
