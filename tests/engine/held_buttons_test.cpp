// What the end of a replay releases, and that it says so only once the
// desktop has confirmed it.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "engine/replayer.h"
#include "platform/simulated/simulated_desktop.h"
#include "tests/engine/event_flags.h"
#include "tests/engine/stepped_timer_service.h"

namespace vellumar::testing {
namespace {

struct Ends final : ReplayEvents {
    void Progress(std::uint32_t) override {}
    void Finished(ReplayEnd end, const std::string& why) override {
        ends.push_back(end);
        failure = why;
    }
    std::vector<ReplayEnd> ends;
    std::string failure;
};

PlayTable TableOfCodes(const std::vector<std::int32_t>& codes) {
    PlayTable table(static_cast<std::uint32_t>(codes.size()));
    std::int32_t x = 0;
    for (const std::int32_t code : codes) table.Append({x += 10, 20, code});
    return table;
}

class HeldButtonsTest : public ::testing::Test {
protected:
    // The flag word of the last injection, or 0 when the end injected nothing
    // after the last sample's event.
    std::uint32_t EndRelease(std::size_t events_of_samples) const {
        std::vector<DesktopAction> actions = desktop_.Actions();
        return actions.size() > events_of_samples ? EventFlags(actions.back().event) : 0;
    }

    SimulatedDesktop desktop_{1024, 768};
    SteppedTimerService timers_;
    Ends ends_;
};

struct ReleaseCase {
    const char* name;
    std::vector<std::int32_t> codes;
    // Stopped by the owner after the samples, else played to its end.
    bool stopped;
    // The end's injection where the desktop passes a release of an up button
    // on (0: none), and where it drops it.
    std::uint32_t on_wayland;
    std::uint32_t elsewhere;

    friend void PrintTo(const ReleaseCase& c, std::ostream* out) { *out << c.name; }
};

class ReleaseAtTheEndTest : public HeldButtonsTest, public ::testing::WithParamInterface<ReleaseCase> {};

TEST_P(ReleaseAtTheEndTest, ReleasesOnlyWhatTheReplayHoldsWhereAnUpButtonsReleaseIsPassedOn) {
    const ReleaseCase& c = GetParam();
    for (const bool drops : {false, true}) {
        SCOPED_TRACE(drops ? "drops the release of an up button" : "passes it on");
        desktop_.SetAbilities({.drops_release_of_up_button = drops});
        desktop_.ClearActions();
        Replayer replayer(desktop_, timers_);
        replayer.Start(TableOfCodes(c.codes), {}, ends_);
        for (std::size_t i = 0; i < c.codes.size(); ++i) timers_.TickAll();
        const std::size_t played = desktop_.Actions().size();
        if (c.stopped) {
            EXPECT_EQ(replayer.Stop(), ReplayEnd::Stopped);
        } else {
            timers_.TickAll();
            EXPECT_EQ(replayer.Stop(), ReplayEnd::Completed);
        }
        EXPECT_EQ(EndRelease(played), drops ? c.elsewhere : c.on_wayland);
        EXPECT_FALSE(desktop_.ButtonDown(MouseButton::Left));
        EXPECT_FALSE(desktop_.ButtonDown(MouseButton::Right));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReleaseAtTheEndTest,
    ::testing::Values(ReleaseCase{"NothingPressed", {0, 0}, false, 0, kReleaseBoth},
                      ReleaseCase{"PressedAndReleasedInTheSamples", {1, 0, 2, 0}, false, 0, kReleaseBoth},
                      ReleaseCase{"LeftHeldAtTheEnd", {0, 1}, false, kLeftUp, kReleaseBoth},
                      ReleaseCase{"RightHeldWhenStopped", {2, 2}, true, kRightUp, kReleaseBoth},
                      ReleaseCase{"BothHeld", {3}, false, kReleaseBoth, kReleaseBoth},
                      // A code outside 0-3 changes nothing, so the right button
                      // pressed before it is still held after the 0 behind it.
                      ReleaseCase{"HeldAcrossACodeOutsideTheRange", {2, 5, 0}, false, kRightUp, kReleaseBoth},
                      ReleaseCase{"StoppedBeforeAnySample", {}, true, 0, kReleaseBoth}),
    [](const ::testing::TestParamInfo<ReleaseCase>& info) { return std::string(info.param.name); });

TEST_F(HeldButtonsTest, EveryEndAsksTheDesktopToConfirmAfterItsRelease) {
    Replayer replayer(desktop_, timers_);
    replayer.Start(TableOfCodes({1}), {}, ends_);
    timers_.TickAll();
    EXPECT_EQ(desktop_.Confirmations(), 0);
    timers_.TickAll();
    EXPECT_EQ(desktop_.Confirmations(), 1);
    EXPECT_EQ(replayer.Stop(), ReplayEnd::Completed);

    replayer.Start(TableOfCodes({1, 1}), {}, ends_);
    timers_.TickAll();
    EXPECT_EQ(replayer.Stop(), ReplayEnd::Stopped);
    EXPECT_EQ(desktop_.Confirmations(), 2);
    EXPECT_EQ(ends_.ends, std::vector<ReplayEnd>{ReplayEnd::Completed});
}

// The ends that a front end would report as "both buttons are up".
TEST_F(HeldButtonsTest, AnUnconfirmedReleaseEndsTheReplayFailedWithTheDesktopsSentence) {
    const std::string unconfirmed = "The compositor has not confirmed the release.";
    desktop_.SetConfirmationFailure(unconfirmed);
    Replayer replayer(desktop_, timers_);

    replayer.Start(TableOfCodes({1}), {}, ends_);
    timers_.TickAll();
    timers_.TickAll();
    ASSERT_EQ(ends_.ends, std::vector<ReplayEnd>{ReplayEnd::Failed});
    EXPECT_EQ(ends_.failure, unconfirmed);
    EXPECT_EQ(replayer.Stop(), ReplayEnd::Failed);
    EXPECT_EQ(replayer.Failure(), unconfirmed);

    replayer.Start(TableOfCodes({1, 1}), {}, ends_);
    timers_.TickAll();
    EXPECT_EQ(replayer.Stop(), ReplayEnd::Failed);
    EXPECT_EQ(replayer.Failure(), unconfirmed);

    desktop_.SetConfirmationFailure({});
    replayer.Start(TableOfCodes({1, 1}), {}, ends_);
    timers_.TickAll();
    EXPECT_EQ(replayer.Stop(), ReplayEnd::Stopped);
    EXPECT_EQ(replayer.Failure(), "");
}

}  // namespace
}  // namespace vellumar::testing
