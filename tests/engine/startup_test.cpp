/*
 * Checks the state the engine shows right after creation, with and without a default step file,
 * and what the form's key and close handlers do. Files and screen size have to be set before
 * Create(), because the engine reads them while it starts. The results are then read from the
 * panel's texts, sliders and enabled controls, and from the timers.
 */
#include <algorithm>
#include <set>

#include "engine/captions.h"
#include "tests/engine/engine_fixture.h"

namespace vellumar::testing {
namespace {

using StartupTest = EngineTest;

// Searches the engine's own caption table, so the test needs no second list to keep in step with
// it.
bool IsCaption(const std::string& text) {
    return std::find(kCaptions.begin(), kCaptions.end(), text) != kCaptions.end();
}

// The controls that need samples, such as Auto and the position slider, must be missing from the
// list; the comparison also fixes its order.
TEST_F(StartupTest, WithoutDefaultPairOnlyRecordingIsOffered) {
    Create();
    EXPECT_EQ(panel_.Status(), "No File");
    EXPECT_EQ(panel_.TextOf(Text::Label_step), "0 Step");
    EXPECT_EQ(panel_.EnabledControls(),
              (std::vector<Control>{Control::Start, Control::Load, Control::Loop, Control::WriteInterval,
                                    Control::ReadInterval}));
    EXPECT_EQ(engine_->TraceFileName(), "Default.trc");
    EXPECT_EQ(engine_->StepFileName(), "Default.stp");
    EXPECT_TRUE(panel_.Errors().empty());
}

// The step file holds a count while the label and slider show the last index, so 250 samples give
// 249 for both.
TEST_F(StartupTest, DefaultPairGivesItsLastIndexAndReplayControls) {
    WriteFile("default.stp", "250\r\n");
    Create();
    EXPECT_EQ(panel_.Status(), "Default[default.stp]");
    EXPECT_EQ(panel_.TextOf(Text::Label_step), "249 Steps");
    EXPECT_EQ(engine_->StepCount(), 250U);
    EXPECT_EQ(panel_.SliderOf(Slider::AutoPosition).Minimum(), 0);
    EXPECT_EQ(panel_.SliderOf(Slider::AutoPosition).Maximum(), 249);
    EXPECT_EQ(panel_.EnabledControls(),
              (std::vector<Control>{Control::Start, Control::Auto, Control::Load, Control::Loop,
                                    Control::WriteInterval, Control::ReadInterval, Control::AutoPosition,
                                    Control::Offset_x, Control::Offset_y}));
    // Start-up opens no trace file, so none has to exist.
    EXPECT_TRUE(panel_.Errors().empty());
}

// The name on disk is in capitals, but the status shows the lower-case form whichever spelling was
// found.
TEST_F(StartupTest, DefaultPairIsFoundUnderEitherSpelling) {
    WriteFile("DEFAULT.STP", "3\r\n");
    Create();
    EXPECT_EQ(panel_.Status(), "Default[default.stp]");
    EXPECT_EQ(engine_->StepCount(), 3U);
}

// The file exists, so the status names it, but there is nothing to replay. The slider's maximum
// stays at 0 instead of becoming 0 - 1 = -1.
TEST_F(StartupTest, StepFileHoldingZeroOffersNothingToReplay) {
    WriteFile("default.stp", "0\r\n");
    Create();
    EXPECT_EQ(panel_.Status(), "Default[default.stp]");
    EXPECT_EQ(panel_.TextOf(Text::Label_step), "0 Step");
    EXPECT_EQ(panel_.SliderOf(Slider::AutoPosition).Minimum(), 0);
    EXPECT_EQ(panel_.SliderOf(Slider::AutoPosition).Maximum(), 0);
    EXPECT_FALSE(panel_.IsEnabled(Control::Auto));
    EXPECT_FALSE(panel_.IsEnabled(Control::AutoPosition));
}

// A number followed by other characters is refused as a whole and not read as 12. The engine then
// behaves as if there were no pair, and recording stays possible.
TEST_F(StartupTest, DamagedStepFileIsReportedAndNotOfferedForReplay) {
    WriteFile("default.stp", "12x\r\n");
    Create();
    ASSERT_EQ(panel_.Errors().size(), 1U);
    // The first letter is left out so that either spelling of the name matches.
    EXPECT_NE(panel_.Errors()[0].find("efault.stp"), std::string::npos) << panel_.Errors()[0];
    EXPECT_EQ(panel_.Status(), "No File");
    EXPECT_FALSE(panel_.IsEnabled(Control::Auto));
    EXPECT_TRUE(panel_.IsEnabled(Control::Start));
}

// The offsets reach half the screen either way: 1024 / 2 = 512 and 768 / 2 = 384.
TEST_F(StartupTest, IntervalAndOffsetLabelsAndRanges) {
    desktop_.SetScreenSize(1024, 768);
    Create();
    EXPECT_EQ(panel_.TextOf(Text::Write_title), "Write : 20ms");
    EXPECT_EQ(panel_.TextOf(Text::Read_title), "Read : 20ms");
    EXPECT_EQ(panel_.TextOf(Text::OffsetX_title), "Offset X: 0");
    EXPECT_EQ(panel_.TextOf(Text::OffsetY_title), "Offset Y: 0");
    EXPECT_EQ(panel_.SliderOf(Slider::Offset_x).Minimum(), -512);
    EXPECT_EQ(panel_.SliderOf(Slider::Offset_x).Maximum(), 512);
    EXPECT_EQ(panel_.SliderOf(Slider::Offset_y).Minimum(), -384);
    EXPECT_EQ(panel_.SliderOf(Slider::Offset_y).Maximum(), 384);
    EXPECT_EQ(engine_->core().recorder().Timer().Interval(), 20);
    EXPECT_EQ(engine_->core().replayer().Timer().Interval(), 20);
    EXPECT_EQ(engine_->core().recorder().Timer().Resolution(), 10);
    EXPECT_FALSE(engine_->core().recorder().Timer().Enabled());
}

// Half of 1367 is 683.5 and becomes 683. The minimum is -683 and not -684, so the range stays
// symmetric around 0.
TEST_F(StartupTest, OddScreenSizesTruncateTheOffsetRange) {
    desktop_.SetScreenSize(1367, 769);
    Create();
    EXPECT_EQ(panel_.SliderOf(Slider::Offset_x).Minimum(), -683);
    EXPECT_EQ(panel_.SliderOf(Slider::Offset_x).Maximum(), 683);
    EXPECT_EQ(panel_.SliderOf(Slider::Offset_y).Maximum(), 384);
}

TEST_F(StartupTest, CaptionIsOneOfTheTableAndOnlyLowerCaseZRedraws) {
    Create();
    EXPECT_TRUE(IsCaption(panel_.Caption())) << panel_.Caption();

    std::set<std::string> seen;
    for (char typed : {'Z', 'a', '1', ' '}) {
        const std::string before = panel_.Caption();
        engine_->FormKeyPress(typed);
        EXPECT_EQ(panel_.Caption(), before) << "typed " << typed;
    }
    // More than 20 different captions must turn up, which allows three of the 24 to be missed. A
    // key that left the caption alone would give just one.
    for (int i = 0; i < 200; ++i) {
        engine_->FormKeyPress('z');
        ASSERT_TRUE(IsCaption(panel_.Caption()));
        seen.insert(panel_.Caption());
    }
    // 200 uniform draws from 24 miss four or more with odds near 1 in 10^12.
    EXPECT_GT(seen.size(), 20U);
}

// Closes the form without a Stop first. Afterwards no timer may be left, since a later tick would
// write to a buffer that has been released.
TEST_F(StartupTest, CloseDuringRecordingStopsTheTimerBeforeReleasingTheBuffer) {
    Create();
    engine_->StartClick();
    Tick(2);
    // Proves that a timer was running, without which the zero below would show nothing.
    ASSERT_EQ(timers_.RunningCount(), 1U);
    engine_->FormDestroy();
    EXPECT_EQ(timers_.RunningCount(), 0U);
    EXPECT_EQ(engine_->Recording().Count(), 0U);
    EXPECT_EQ(timers_.TickAll(), 0);
}

}  // namespace
}  // namespace vellumar::testing
