/*
 * Checks what a recording leaves in the trace and step files, the labels, the enabled controls and
 * the error list. A test presses Start, feeds pointer and button states tick by tick, and reads
 * the files once the recording has stopped, because they are written only then. Label updates are
 * posted to the window thread, so tests about their timing call timers_.TickAll and run the posts
 * themselves, while TickAt leaves the labels up to date. The step label counts from 0 and the step
 * file holds the number of samples, so three ticks give "2 Steps" and a file with 3.
 */
#include "tests/engine/engine_fixture.h"

namespace vellumar::testing {
namespace {

class RecordingTest : public EngineTest {
protected:
    // Creates the engine before the test body runs, so a test that needs files present at creation
    // must use EngineTest directly, as RecordingWithPairTest does.
    RecordingTest() { Create(); }

    // Holds the pointer and buttons for the next tick and runs it.
    void TickAt(std::int32_t x, std::int32_t y, bool left, bool right) {
        desktop_.SetPointer({x, y});
        desktop_.SetButton(MouseButton::Left, left);
        desktop_.SetButton(MouseButton::Right, right);
        Tick();
    }
};

TEST_F(RecordingTest, ThreeTicksWriteThreeLinesAndTheirCount) {
    engine_->StartClick();
    TickAt(10, 20, false, false);
    TickAt(11, 21, true, false);
    TickAt(12, 22, false, true);
    engine_->StopClick();

    EXPECT_EQ(ReadFile("default.trc"), "10,20,0\r\n11,21,1\r\n12,22,2\r\n");
    EXPECT_EQ(ReadFile("default.stp"), "3\r\n");
    EXPECT_EQ(panel_.TextOf(Text::Label_step), "2 Steps");
    EXPECT_EQ(panel_.Status(), "Default[default.trc]");
    EXPECT_EQ(engine_->TraceFileName(), "default.trc");
    EXPECT_EQ(engine_->StepFileName(), "default.stp");
    // The slider's maximum is the index of the last sample, not the count: three samples are
    // positions 0 to 2.
    EXPECT_EQ(panel_.SliderOf(Slider::AutoPosition).Maximum(), 2);
    EXPECT_TRUE(panel_.Errors().empty());
}

struct ButtonCase {
    bool left;
    bool right;
    // Left counts 1 and right counts 2, so both together give 3.
    int code;
    const char* label;
};

// GoogleTest finds this by argument-dependent lookup and names a failing case with it.
void PrintTo(const ButtonCase& c, std::ostream* out) { *out << "code " << c.code; }

// Uses WithParamInterface rather than TestWithParam, which would bring in a second ::testing::Test
// base beside the fixture's.
class ButtonStateTest : public RecordingTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(ButtonStateTest, TickRecordsCodeAndShowsItsText) {
    const ButtonCase& c = GetParam();
    engine_->StartClick();
    TickAt(5, 6, c.left, c.right);
    EXPECT_EQ(panel_.TextOf(Text::Label_buttonstate), c.label);
    engine_->StopClick();
    EXPECT_EQ(ReadFile("default.trc"), "5,6," + std::to_string(c.code) + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(AllCombinations, ButtonStateTest,
                         ::testing::Values(ButtonCase{false, false, 0, "-----"},
                                           ButtonCase{true, false, 1, "Left Button is Down"},
                                           ButtonCase{false, true, 2, "Right Button is Down"},
                                           ButtonCase{true, true, 3, "Both Left and Right Button"}));

TEST_F(RecordingTest, LiveLabelsShowPositionNormalisedValueAndStepIndex) {
    engine_->StartClick();
    TickAt(512, 384, false, false);
    EXPECT_EQ(panel_.TextOf(Text::Label_step), "0 Steps");
    // 512 * 65535 / 1024 is 32767.5, and the fraction is cut off.
    EXPECT_EQ(panel_.TextOf(Text::Label_x), "X : 512(32767)");
    EXPECT_EQ(panel_.TextOf(Text::Label_y), "Y : 384(32767)");
    TickAt(1023, 767, false, false);
    EXPECT_EQ(panel_.TextOf(Text::Label_step), "1 Steps");
    EXPECT_EQ(panel_.TextOf(Text::Label_x), "X : 1023(65471)");
    EXPECT_EQ(panel_.TextOf(Text::Label_y), "Y : 767(65449)");
}

TEST_F(RecordingTest, PointerLeftOfThePrimaryMonitorIsRecordedNegative) {
    engine_->StartClick();
    TickAt(-100, -1, false, false);
    // -100 * 65535 / 1024 is about -6399.9 and is cut toward zero, so rounding down would show
    // -6400 instead. The trace file keeps the raw pixels, not these normalised values.
    EXPECT_EQ(panel_.TextOf(Text::Label_x), "X : -100(-6399)");
    EXPECT_EQ(panel_.TextOf(Text::Label_y), "Y : -1(-85)");
    engine_->StopClick();
    EXPECT_EQ(ReadFile("default.trc"), "-100,-1,0\r\n");
}

TEST_F(RecordingTest, FailedPointerReadRepeatsTheLastPositionAndKeepsTheLabels) {
    engine_->StartClick();
    desktop_.SetPositionReadsFail(true);
    TickAt(50, 60, false, false);
    // No read has succeeded yet, so the label still has no number and the sample is recorded at
    // 0,0.
    EXPECT_EQ(panel_.TextOf(Text::Label_x), "X : ");
    desktop_.SetPositionReadsFail(false);
    TickAt(7, 8, false, false);
    desktop_.SetPositionReadsFail(true);
    // Only the position read fails. The button state is still taken, so the last line pairs the
    // old position 7,8 with the new code 1.
    TickAt(9, 9, true, false);
    EXPECT_EQ(panel_.TextOf(Text::Label_x), "X : 7(447)");
    engine_->StopClick();
    EXPECT_EQ(ReadFile("default.trc"), "0,0,0\r\n7,8,0\r\n7,8,1\r\n");
}

// GNOME Shell disables its extensions while the screen is locked.
TEST_F(RecordingTest, LostDesktopStopsTheRecordingAsStopWouldAndSaysWhy) {
    engine_->StartClick();
    EXPECT_TRUE(desktop_.Watched());
    EXPECT_FALSE(desktop_.EscapeWatched()) << "the window records until Stop, never until Esc";
    TickAt(1, 2, false, false);
    TickAt(3, 4, true, false);
    desktop_.SetReadingsLost("The extension went.");
    // The tick that finds the desktop lost adds no sample: 5,6 is missing from the file and the
    // count stays at 2. No StopClick follows, so the files and controls checked below come from
    // the engine stopping by itself.
    TickAt(5, 6, false, false);
    EXPECT_EQ(ReadFile("default.trc"), "1,2,0\r\n3,4,1\r\n");
    EXPECT_EQ(ReadFile("default.stp"), "2\r\n");
    EXPECT_EQ(panel_.Errors(), std::vector<std::string>{"The recording stopped: The extension went."});
    EXPECT_EQ(timers_.RunningCount(), 0U);
    EXPECT_FALSE(desktop_.Watched());
    EXPECT_TRUE(panel_.IsEnabled(Control::Start));
    EXPECT_FALSE(panel_.IsEnabled(Control::Stop));
    EXPECT_TRUE(panel_.IsEnabled(Control::Auto));
}

TEST_F(RecordingTest, TicksBetweenWindowUpdatesAreCoalescedIntoOneRequest) {
    engine_->StartClick();
    // Ticks run without the posted tasks, so the first request stays pending and the other 49
    // ticks add none. When it runs it shows the newest sample, not the one that posted it: 49 *
    // 65535 / 1024 is cut to 3135.
    for (int i = 0; i < 50; ++i) {
        desktop_.SetPointer({i, i});
        timers_.TickAll();
    }
    EXPECT_EQ(panel_.PendingPosts(), 1U);
    panel_.RunPosted();
    EXPECT_EQ(panel_.TextOf(Text::Label_step), "49 Steps");
    EXPECT_EQ(panel_.TextOf(Text::Label_x), "X : 49(3135)");
}

TEST_F(RecordingTest, StopShowsTheLastTickEvenBeforeItsUpdateArrives) {
    engine_->StartClick();
    desktop_.SetPointer({30, 40});
    timers_.TickAll();
    // The posted update has not run, so the labels below can only have been set by Stop itself.
    engine_->StopClick();
    EXPECT_EQ(panel_.TextOf(Text::Label_x), "X : 30(1919)");
    EXPECT_EQ(panel_.TextOf(Text::Label_step), "0 Steps");
}

TEST_F(RecordingTest, EnabledControlsWhileRecordingAndAfterStop) {
    engine_->StartClick();
    EXPECT_EQ(panel_.EnabledControls(), (std::vector<Control>{Control::Stop, Control::Loop}));
    EXPECT_EQ(timers_.RunningCount(), 1U);
    // The interval with the write slider untouched.
    EXPECT_EQ(timers_.IntervalOfOnlyTimer(), 20U);
    // One sample is needed here, since stopping an empty recording leaves Auto and AutoPosition
    // disabled.
    TickAt(1, 1, false, false);
    engine_->StopClick();
    EXPECT_EQ(timers_.RunningCount(), 0U);
    EXPECT_EQ(panel_.EnabledControls(),
              (std::vector<Control>{Control::Start, Control::Save, Control::Auto, Control::Load,
                                    Control::Loop, Control::WriteInterval, Control::ReadInterval,
                                    Control::AutoPosition, Control::Offset_x, Control::Offset_y}));
}

using RecordingWithPairTest = EngineTest;

TEST_F(RecordingWithPairTest, OffsetsEnabledBeforeStartStayUsableWhileRecording) {
    // The pair must exist before Create, so that the engine finds it and has the offsets enabled
    // when Start is pressed. Without a pair, the test above shows them disabled while recording.
    WriteFile("default.stp", "1\r\n");
    WriteFile("default.trc", "1,1,0\r\n");
    Create();
    engine_->StartClick();
    EXPECT_TRUE(panel_.IsEnabled(Control::Offset_x));
    EXPECT_TRUE(panel_.IsEnabled(Control::Offset_y));
    EXPECT_FALSE(panel_.IsEnabled(Control::AutoPosition));
}

TEST_F(RecordingTest, StopBeforeTheFirstTickWritesAnEmptyPairAndOffersNoReplay) {
    engine_->StartClick();
    engine_->StopClick();
    EXPECT_EQ(ReadFile("default.trc"), "");
    EXPECT_EQ(ReadFile("default.stp"), "0\r\n");
    // An empty recording reads "0 Step", which keeps it apart from the "0 Steps" shown after a
    // single tick.
    EXPECT_EQ(panel_.TextOf(Text::Label_step), "0 Step");
    EXPECT_EQ(panel_.SliderOf(Slider::AutoPosition).Maximum(), 0);
    EXPECT_FALSE(panel_.IsEnabled(Control::Auto));
    EXPECT_FALSE(panel_.IsEnabled(Control::AutoPosition));
    EXPECT_TRUE(panel_.IsEnabled(Control::Save));
    EXPECT_EQ(panel_.Status(), "Default[default.trc]");
}

TEST_F(RecordingTest, SecondStartDiscardsTheFirstRecordingFromMemoryOnly) {
    Record({{1, 1, 0}, {2, 2, 0}});
    engine_->StartClick();
    EXPECT_EQ(engine_->Recording().Count(), 0U);
    EXPECT_EQ(engine_->StepCount(), 0U);
    // Start has already cleared the samples in memory, but the old file stays whole until the next
    // Stop replaces it.
    EXPECT_EQ(ReadFile("default.trc"), "1,1,0\r\n2,2,0\r\n");
    TickAt(3, 3, false, false);
    engine_->StopClick();
    EXPECT_EQ(ReadFile("default.trc"), "3,3,0\r\n");
}

TEST_F(RecordingTest, IntervalSliderSetsTheTimerAndItsLabel) {
    // Moved before Start, so the timer must pick up the new interval when it is started.
    panel_.MoveSlider(Slider::WriteInterval, 5);
    EXPECT_EQ(panel_.TextOf(Text::Write_title), "Write : 5ms");
    engine_->StartClick();
    EXPECT_EQ(timers_.IntervalOfOnlyTimer(), 5U);
}

TEST_F(RecordingTest, WriteFailureAtStopKeepsTheRecordingToSaveElsewhere) {
    // Leaves a valid pair with a count of 1 on disk, which shows below whether the failed Stop
    // touched the step file.
    Record({{9, 9, 0}});
    engine_->StartClick();
    TickAt(4, 5, true, false);
    TickAt(6, 7, false, false);
    // A folder standing where the trace file goes makes the write fail even as root.
    std::filesystem::remove("default.trc");
    std::filesystem::create_directory("default.trc");
    engine_->StopClick();

    ASSERT_EQ(panel_.Errors().size(), 1U);
    EXPECT_NE(panel_.Errors()[0].find("default.trc"), std::string::npos) << panel_.Errors()[0];
    // Still the earlier count: the step file is not updated to 2 when the trace file cannot be
    // written.
    EXPECT_EQ(ReadFile("default.stp"), "1\r\n");
    EXPECT_EQ(timers_.RunningCount(), 0U);
    EXPECT_EQ(engine_->Recording().Count(), 2U);
    for (Control on : {Control::Start, Control::Save, Control::Load}) EXPECT_TRUE(panel_.IsEnabled(on));
    // Replay stays off although two samples are in memory, while Save stays on so they can be
    // written under another name.
    for (Control off : {Control::Stop, Control::Auto, Control::AutoPosition})
        EXPECT_FALSE(panel_.IsEnabled(off));

    panel_.AnswerSaveDialog((folder_ / "rescued.trc").string());
    engine_->SaveClick();
    EXPECT_EQ(ReadFile("rescued.trc"), "4,5,1\r\n6,7,0\r\n");
    EXPECT_EQ(ReadFile("rescued.stp"), "2\r\n");
}

TEST_F(RecordingTest, RefusedTimerIsReportedAndTheWindowIsNotLeftRecording) {
    timers_.RefuseStarts(true);
    // Taken before Start, so the comparison shows that a refused timer leaves the same controls
    // enabled as before the click.
    const auto before = panel_.EnabledControls();
    engine_->StartClick();
    ASSERT_EQ(panel_.Errors().size(), 1U);
    EXPECT_EQ(panel_.EnabledControls(), before);
    EXPECT_FALSE(engine_->core().recorder().Timer().Enabled());
}

}  // namespace
}  // namespace vellumar::testing
