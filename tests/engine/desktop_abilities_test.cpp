#include <string>

#include "engine/panel_layout.h"
#include "engine/stop_hint.h"
#include "tests/engine/engine_fixture.h"

namespace vellumar::testing {
namespace {

// A desktop that injects but reads nothing (a Wayland compositor).
class InjectOnlyDesktopTest : public EngineTest {
protected:
    InjectOnlyDesktopTest() {
        desktop_.SetReader(false);
        desktop_.SetAbilities({.reads_keys = false, .watches_escape = false});
    }
};

TEST_F(InjectOnlyDesktopTest, LoopIsNotOfferedWhereEscCannotStopIt) {
    CreateWithDefaultPair(DistinctSamples(3));
    EXPECT_FALSE(panel_.IsEnabled(Control::Loop));
    EXPECT_TRUE(panel_.IsEnabled(Control::Auto));
    engine_->AutoClick();
    EXPECT_EQ(panel_.Status(), "Close the window to stop the replay")
        << "Esc cannot, so the window says what does";
    // One tick for each of the three samples and one to end, in which the release is sent.
    Tick(4);
    EXPECT_EQ(engine_->State(), Activity::Idle);
    EXPECT_EQ(panel_.Status(), "Default[default.stp]") << "the pair's status comes back";
    EXPECT_FALSE(panel_.IsEnabled(Control::Loop)) << "nor after a replay";
    EXPECT_EQ(MouseEvents().size(), 4U) << "the three samples and the release";
}

// GNOME stops a replay when the person takes the mouse back: Loop can end.
TEST_F(InjectOnlyDesktopTest, LoopIsOfferedWhereTakingTheMouseBackStopsIt) {
    desktop_.SetAbilities({.reads_keys = false, .watches_escape = false, .stops_when_taken_back = true});
    CreateWithDefaultPair(DistinctSamples(3));
    EXPECT_TRUE(panel_.IsEnabled(Control::Loop));
    panel_.CheckLoop(true);
    engine_->AutoClick();
    EXPECT_EQ(panel_.Status(), "Move the mouse to stop the replay");
    Tick(5);
    desktop_.SetMouseTakenBack(true);
    Tick(2);
    EXPECT_EQ(engine_->State(), Activity::Idle);
    EXPECT_TRUE(panel_.Errors().empty()) << "a stop the person made, like Esc";
    EXPECT_FALSE(desktop_.ButtonDown(MouseButton::Left) || desktop_.ButtonDown(MouseButton::Right));
    EXPECT_TRUE(panel_.IsEnabled(Control::Loop));
}

TEST_F(InjectOnlyDesktopTest, StartSaysInOneSentenceThatRecordingIsNotPossible) {
    CreateWithDefaultPair(DistinctSamples(3));
    const auto before = panel_.EnabledControls();
    engine_->StartClick();
    ASSERT_EQ(panel_.Errors().size(), 1U);
    EXPECT_EQ(
        panel_.Errors()[0],
        "Recording is not possible on this desktop (simulated): it does not let a program read the pointer "
        "and the buttons. Record on an X11 session (or on GNOME with the program's Shell extension); the "
        "pair "
        "then replays here.");
    EXPECT_EQ(panel_.EnabledControls(), before);
    EXPECT_EQ(engine_->State(), Activity::Idle);
}

TEST_F(InjectOnlyDesktopTest, StartSaysHowToLetTheProgramReadWhereTheDesktopTellsIt) {
    CreateWithDefaultPair(DistinctSamples(3));
    desktop_.SetReader(false, "Enable the extension, then log in again.");
    engine_->StartClick();
    EXPECT_EQ(panel_.Errors(), std::vector<std::string>{"Enable the extension, then log in again."});
    EXPECT_EQ(engine_->State(), Activity::Idle);
}

// The Auto hint tells Esc only where Esc stops a replay; elsewhere what does.
TEST(PartHintTest, AutoSaysWhatStopsAReplayOnThisDesktop) {
    const PartLayout& auto_row = kPanelLayout[static_cast<std::size_t>(Part::Auto)];
    const std::string replays = "軌跡ログの再現を行います。";
    EXPECT_EQ(PartHint(auto_row, {true, true}), auto_row.hint) << "Esc is read: the layout's hint";
    EXPECT_EQ(PartHint(auto_row, {false, false}), replays + "Close the window to stop the replay");
    EXPECT_EQ(PartHint(auto_row, {false, false, true}), replays + "Move the mouse to stop the replay");
    const PartLayout& start_row = kPanelLayout[static_cast<std::size_t>(Part::Start)];
    EXPECT_EQ(PartHint(start_row, {false, false}), start_row.hint) << "other parts keep theirs";
}

}  // namespace
}  // namespace vellumar::testing
