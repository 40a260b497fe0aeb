#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "cli/stop_signal.h"
#include "tests/cli/cli_fixture.h"

namespace vellumar::cli {
namespace {

using ReplayCommand = testing::CliTest;

DesktopAction Injected(std::optional<Pixel> move_to, ButtonAction left = ButtonAction::Keep,
                       ButtonAction right = ButtonAction::Keep) {
    return {DesktopAction::Kind::Injection, PointerEvent{move_to, left, right}};
}

const DesktopAction kReleaseBoth = Injected(std::nullopt, ButtonAction::Release, ButtonAction::Release);

std::size_t Injections(const std::vector<DesktopAction>& actions) { return actions.size(); }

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
    EXPECT_EQ(Out(), "");
    EXPECT_EQ(Err(), "");
    EXPECT_EQ(stop_signal_listeners_, 1);
}

TEST_F(ReplayCommand, EscEndsTheReplayWithBothButtonsReleased) {
    WritePair("run", {{1, 1, 1}, {2, 2, 1}, {3, 3, 1}});
    std::future<int> status = Start({"replay", "run", "--interval", "5", "--loop"});
    ASSERT_TRUE(WaitForActions([](const auto& actions) { return Injections(actions) >= 4; }));
    desktop_.SetKey(Key::Escape, true);
    ASSERT_EQ(status.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(status.get(), 0);
    EXPECT_EQ(desktop_.Actions().back(), kReleaseBoth);
    EXPECT_FALSE(desktop_.ButtonDown(MouseButton::Left));
    EXPECT_NE(Err().find("vellumar10-cli: replay stopped by Esc at sample "), std::string::npos) << Err();
}

class ReplayCommandInterrupted : public testing::CliTest,
                                 public ::testing::WithParamInterface<std::pair<StopSignal, int>> {};

TEST_P(ReplayCommandInterrupted, LetsGoOfTheButtonsAndExitsWith128PlusTheSignal) {
    WritePair("held", {{1, 1, 3}, {2, 2, 3}, {3, 3, 3}});
    std::future<int> status = Start({"replay", "held", "--interval", "5", "--loop"});
    ASSERT_TRUE(WaitForActions([](const auto& actions) { return Injections(actions) >= 2; }));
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

INSTANTIATE_TEST_SUITE_P(Signals, ReplayCommandInterrupted,
                         ::testing::Values(std::pair{StopSignal::Interrupt, 130},
                                           std::pair{StopSignal::Terminate, 143},
                                           std::pair{StopSignal::Hangup, 129}));

TEST_F(ReplayCommand, WhereEscCannotBeReadItDoesNotStopTheReplay) {
    desktop_.SetAbilities({true, false});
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
    WritePair("run", {{1, 1, 2}, {2, 2, 0}});
    EXPECT_EQ(Run({"replay", "run", "--interval", "5"}), 1);
    EXPECT_EQ(Err(), "vellumar10-cli: The X server maps no physical button to the right button.\n");
}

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
    EXPECT_EQ(requested_desktops_, (std::vector<std::string>{"simulated"}));
    EXPECT_EQ(Err(), "vellumar10-cli: Using the simulated desktop, as asked.\n");
}

}  // namespace
}  // namespace vellumar::cli
