/*
 * Checks how the start position slider previews a trace: a change of position reads that sample
 * from the trace file, adds the offsets and places the pointer there. Tests put a file pair on
 * disk, drive the fixture's panel or engine, and compare the actions the desktop recorded with
 * expected placements. Earlier placements stay in that record, so tests clear it before the step
 * they examine. The cases cover the arrow step chosen by modifier keys, files that change or break
 * under the engine, traces without samples, and recordings that shrink the slider's range.
 */
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/engine/engine_fixture.h"

namespace vellumar::testing {
namespace {

// Builds the action a preview is expected to record. The event gets a position and nothing else,
// so its button fields keep their defaults and a placement that also pressed a button would not
// compare equal.
DesktopAction PlacementAt(std::int32_t x, std::int32_t y) {
    return {DesktopAction::Kind::Placement, PointerEvent{Pixel{x, y}}};
}

// Drops the sample's buttons on purpose: a preview shows where a sample lies, not what it pressed.
DesktopAction PlacementAt(const TracePoint& sample) { return PlacementAt(sample.X, sample.Y); }

// Samples of another recording, at other places than DistinctSamples'.
std::vector<TracePoint> Shifted(std::vector<TracePoint> samples, std::int32_t dx) {
    // The vector was taken by value, so the caller's samples stay as they were and can still be
    // compared with the shifted ones.
    for (TracePoint& sample : samples) sample.X += dx;
    return samples;
}

using StartPositionTest = EngineTest;

TEST_F(StartPositionTest, MovingTheSliderPlacesThePointerOnThatSampleShiftedByTheOffsets) {
    auto samples = DistinctSamples(20);
    // Both buttons are set on this sample so that the checks below can show that the preview
    // ignores them.
    samples[10] = {200, 300, kBothButtons};
    CreateWithDefaultPair(samples);

    // The offsets come first, while the slider is still at 0. They take effect at the next
    // position change: 200 + 5 = 205 and 300 - 5 = 295.
    panel_.MoveSlider(Slider::Offset_x, 5);
    panel_.MoveSlider(Slider::Offset_y, -5);
    EXPECT_EQ(panel_.TextOf(Text::OffsetX_title), "Offset X: 5");
    EXPECT_EQ(panel_.TextOf(Text::OffsetY_title), "Offset Y: -5");
    EXPECT_TRUE(desktop_.Actions().empty()) << "an offset change does not move the pointer";

    panel_.MoveSlider(Slider::AutoPosition, 10);
    // Pixels, placed without normalising and without pressing any button.
    EXPECT_EQ(desktop_.Actions(), (std::vector<DesktopAction>{PlacementAt(205, 295)}));
    EXPECT_EQ(desktop_.Pointer().x, 205);
    EXPECT_EQ(desktop_.Pointer().y, 295);
    EXPECT_FALSE(desktop_.ButtonDown(MouseButton::Left));
    EXPECT_TRUE(panel_.Errors().empty());
}

// One combination of held keys and the arrow step it must select. The name becomes part of the
// test's name, so it has to be unique and made of letters and digits.
struct ModifierCase {
    const char* name;
    bool control;
    bool shift;
    int step;

    friend void PrintTo(const ModifierCase& c, std::ostream* out) { *out << c.name; }
};

class ArrowStepTest : public StartPositionTest, public ::testing::WithParamInterface<ModifierCase> {};

// A click moves by the step already set, and the change it causes then reads the keys and sets the
// step for the next click. With Control held the slider goes from 0 to 1, the step becomes 10, and
// the second click ends at 11.
TEST_P(ArrowStepTest, ModifiersHeldAtAChangeChooseTheStepOfTheNextArrowClick) {
    const ModifierCase& c = GetParam();
    // The largest case ends at 1 + 1000 = 1001, so the trace must hold more samples than that or
    // the range would cut the move short.
    const auto samples = DistinctSamples(1200);
    CreateWithDefaultPair(samples);
    // The keys must be set before the first click, because the step is chosen during the change
    // that click makes.
    desktop_.SetKey(Key::Control, c.control);
    desktop_.SetKey(Key::Shift, c.shift);

    panel_.ArrowStep(Slider::AutoPosition, +1);
    EXPECT_EQ(panel_.SliderOf(Slider::AutoPosition).Position(), 1)
        << "this click moves by the step chosen before";
    EXPECT_EQ(panel_.SliderOf(Slider::AutoPosition).SmallChange(), c.step);

    panel_.ArrowStep(Slider::AutoPosition, +1);
    EXPECT_EQ(panel_.SliderOf(Slider::AutoPosition).Position(), 1 + c.step);
    EXPECT_EQ(Placements().back(), PlacementAt(samples[static_cast<std::size_t>(1 + c.step)]));
}

INSTANTIATE_TEST_SUITE_P(Modifiers, ArrowStepTest,
                         ::testing::Values(ModifierCase{"None", false, false, 1},
                                           ModifierCase{"Control", true, false, 10},
                                           ModifierCase{"Shift", false, true, 100},
                                           ModifierCase{"ControlAndShift", true, true, 1000}),
                         [](const ::testing::TestParamInfo<ModifierCase>& info) {
                             return std::string(info.param.name);
                         });

// The first click goes from 0 to 1 and sets the step to 1000. The keys are then released, yet the
// second click still uses that step and reaches 1001. Its change finds no key held and sets the
// step back to 1, so the click down ends at 1000.
TEST_F(StartPositionTest, StepChosenWithModifiersServesOneClickAfterTheyAreLetGo) {
    CreateWithDefaultPair(DistinctSamples(1200));
    desktop_.SetKey(Key::Control, true);
    desktop_.SetKey(Key::Shift, true);
    panel_.ArrowStep(Slider::AutoPosition, +1);
    desktop_.SetKey(Key::Control, false);
    desktop_.SetKey(Key::Shift, false);

    panel_.ArrowStep(Slider::AutoPosition, +1);
    EXPECT_EQ(panel_.SliderOf(Slider::AutoPosition).Position(), 1001);
    EXPECT_EQ(panel_.SliderOf(Slider::AutoPosition).SmallChange(), 1);
    panel_.ArrowStep(Slider::AutoPosition, -1);
    EXPECT_EQ(panel_.SliderOf(Slider::AutoPosition).Position(), 1000);
}

// Guards against a preview that keeps samples in memory: the file is replaced between two changes,
// without a load, and the next placement must come from the new contents.
TEST_F(StartPositionTest, ThePreviewReadsTheTraceFileAgainAtEveryChange) {
    const auto first = DistinctSamples(10);
    CreateWithDefaultPair(first);
    panel_.MoveSlider(Slider::AutoPosition, 5);
    EXPECT_EQ(Placements().back(), PlacementAt(first[5]));

    // Moving every x by 300 makes a placement from the old contents differ from one out of the new
    // file.
    const auto rewritten = Shifted(first, 300);
    WritePairFiles("default", rewritten);
    panel_.MoveSlider(Slider::AutoPosition, 6);
    EXPECT_EQ(Placements().back(), PlacementAt(rewritten[6]));
    // Position 5 was shown before the rewrite, so a result remembered for that position would be
    // caught here.
    panel_.MoveSlider(Slider::AutoPosition, 5);
    EXPECT_EQ(Placements().back(), PlacementAt(rewritten[5]));
    // Three slider changes give three placements, so a change places the pointer once.
    EXPECT_EQ(Placements().size(), 3U);
}

// A way to spoil the trace after the engine has opened the pair. The bytes are used when
// remove_trace is false; otherwise the file is deleted and they are ignored.
struct UnreadableCase {
    const char* name;
    bool remove_trace;
    std::string trace_bytes;

    friend void PrintTo(const UnreadableCase& c, std::ostream* out) { *out << c.name; }
};

class UnreadablePreviewTest : public StartPositionTest,
                              public ::testing::WithParamInterface<UnreadableCase> {};

// The step count was read from an intact pair, so the slider still accepts position 4 after the
// file is spoiled. The failed preview gives one error naming the file, leaves the pointer alone
// and does not move the slider back.
TEST_P(UnreadablePreviewTest, ErrorIsShownAndThePointerStaysWhereItWas) {
    const UnreadableCase& c = GetParam();
    CreateWithDefaultPair(DistinctSamples(10));
    if (c.remove_trace) {
        std::filesystem::remove("default.trc");
    } else {
        WriteFile("default.trc", c.trace_bytes);
    }
    // A known place that differs from the expected sample, so that an unmoved pointer can be told
    // from a moved one.
    desktop_.SetPointer({1, 2});

    panel_.MoveSlider(Slider::AutoPosition, 4);
    ASSERT_EQ(panel_.Errors().size(), 1U);
    EXPECT_TRUE(MentionsIgnoringCase(panel_.Errors()[0], "default.trc")) << panel_.Errors()[0];
    EXPECT_TRUE(Placements().empty());
    EXPECT_EQ(desktop_.Pointer().x, 1);
    EXPECT_EQ(desktop_.Pointer().y, 2);
    EXPECT_EQ(panel_.SliderOf(Slider::AutoPosition).Position(), 4);
}

// For position 4 the preview has to get through the fifth line. One case breaks the second line,
// which lacks a field; the other breaks the fifth itself, where y is not a number.
INSTANTIATE_TEST_SUITE_P(
    Damage, UnreadablePreviewTest,
    ::testing::Values(UnreadableCase{"Missing", true, ""},
                      UnreadableCase{"BrokenLineBeforeTheSample", false, "1,2,0\r\n3,4\r\n"},
                      UnreadableCase{"BrokenLineAtTheSample", false,
                                     "0,0,0\r\n1,1,0\r\n2,2,0\r\n3,3,0\r\n4,x,0\r\n"}),
    [](const ::testing::TestParamInfo<UnreadableCase>& info) { return std::string(info.param.name); });

// The preview reads only as far as the sample it shows; the damaged line
// after it is reported by the replay, which reads them all.
TEST_F(StartPositionTest, ABrokenLineAfterTheSampleIsLeftToTheReplay) {
    CreateWithDefaultPair(DistinctSamples(10));
    WriteFile("default.trc", "0,0,0\r\n1,1,0\r\n2,2,0\r\n3,3,0\r\n4,4,0\r\n5,5,0\r\n6,6,zero\r\n");

    panel_.MoveSlider(Slider::AutoPosition, 4);
    // The streamed text is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(panel_.Errors().empty()) << panel_.Errors().front();
    EXPECT_EQ(Placements(), (std::vector<DesktopAction>{PlacementAt(4, 4)}));

    // The replay must find the damage before it sends anything, which is why no mouse event may
    // have been recorded.
    engine_->AutoClick();
    ASSERT_EQ(panel_.Errors().size(), 1U);
    EXPECT_NE(panel_.Errors()[0].find("line 7"), std::string::npos) << panel_.Errors()[0];
    EXPECT_TRUE(MouseEvents().empty());
}

// How the test reaches a state without samples: by loading an empty pair, by a recording stopped
// before its first tick, or by an empty pair followed by a direct call of the change handler.
enum class Emptied { ByLoad, ByRecording, WithoutMove };

struct NoSamplesCase {
    const char* name;
    Emptied how;

    friend void PrintTo(const NoSamplesCase& c, std::ostream* out) { *out << c.name; }
};

class NoSamplesPreviewTest : public StartPositionTest, public ::testing::WithParamInterface<NoSamplesCase> {};

// With no samples there is no record at position 0; the pointer is left alone.
TEST_P(NoSamplesPreviewTest, PositionChangeReadsNoRecordAndPlacesNothing) {
    CreateWithDefaultPair(DistinctSamples(5));
    panel_.MoveSlider(Slider::AutoPosition, 3);
    // Forgets the placement for position 3, so that what is checked below comes from emptying the
    // trace.
    desktop_.ClearActions();
    switch (GetParam().how) {
        case Emptied::ByLoad:
            WritePairFiles("empty", {});
            panel_.AnswerOpenDialog("empty.trc");
            engine_->LoadClick();
            break;
        case Emptied::ByRecording:
            engine_->StartClick();
            engine_->StopClick();
            break;
        case Emptied::WithoutMove:
            WritePairFiles("empty", {});
            panel_.AnswerOpenDialog("empty.trc");
            engine_->LoadClick();
            desktop_.ClearActions();
            // The slider already stands at 0 here, so the handler is called directly instead of
            // through a move.
            engine_->AutoPositionChange();
            break;
    }
    // The rest means nothing unless the trace really is empty, so the test stops here if it is
    // not.
    ASSERT_EQ(engine_->StepCount(), 0U);
    EXPECT_EQ(panel_.SliderOf(Slider::AutoPosition).Position(), 0);
    EXPECT_TRUE(Placements().empty());
    EXPECT_TRUE(panel_.Errors().empty()) << panel_.Errors().front();
}

INSTANTIATE_TEST_SUITE_P(Ways, NoSamplesPreviewTest,
                         ::testing::Values(NoSamplesCase{"LoadOfAnEmptyPair", Emptied::ByLoad},
                                           NoSamplesCase{"StopWithoutATick", Emptied::ByRecording},
                                           NoSamplesCase{"ChangeAtPositionZero", Emptied::WithoutMove}),
                         [](const ::testing::TestParamInfo<NoSamplesCase>& info) {
                             return std::string(info.param.name);
                         });

// Position 80 lies beyond the new range of 0 to 49, so the slider is pulled back to 49. That
// counts as a position change and previews the last sample of the new recording.
TEST_F(StartPositionTest, StopWithAShorterRecordingMovesTheSliderToItsLastSampleAndPlacesThePointerThere) {
    CreateWithDefaultPair(DistinctSamples(100));
    panel_.MoveSlider(Slider::AutoPosition, 80);
    desktop_.ClearActions();

    // The shift by 400 keeps the new samples apart from those of the default pair, so the
    // placement shows which trace was read.
    const auto recording = Shifted(DistinctSamples(50), 400);
    Record(recording);
    EXPECT_EQ(panel_.SliderOf(Slider::AutoPosition).Maximum(), 49);
    EXPECT_EQ(panel_.SliderOf(Slider::AutoPosition).Position(), 49);
    EXPECT_EQ(Placements(), (std::vector<DesktopAction>{PlacementAt(recording[49])}));
    EXPECT_TRUE(panel_.Errors().empty());
}

// Stop makes the new recording current, so the preview it causes must show
// that recording's sample, not the one of a pair loaded before.
TEST_F(StartPositionTest, StopAfterALoadPreviewsTheNewRecording) {
    Create();
    WritePairFiles("other", DistinctSamples(100));
    panel_.AnswerOpenDialog("other.trc");
    engine_->LoadClick();
    panel_.MoveSlider(Slider::AutoPosition, 80);
    desktop_.ClearActions();

    const auto recording = Shifted(DistinctSamples(50), 400);
    Record(recording);
    EXPECT_EQ(panel_.SliderOf(Slider::AutoPosition).Position(), 49);
    EXPECT_EQ(Placements(), (std::vector<DesktopAction>{PlacementAt(recording[49])}));
    // Stop also replaces the loaded pair's name, and the preview has to follow that name.
    EXPECT_EQ(engine_->TraceFileName(), "default.trc");
}

// Position 30 fits in 0 to 49, so the new range changes no position and causes no preview.
TEST_F(StartPositionTest, TheSliderKeepsItsPositionWhenANewRangeStillHoldsIt) {
    CreateWithDefaultPair(DistinctSamples(100));
    panel_.MoveSlider(Slider::AutoPosition, 30);
    desktop_.ClearActions();
    Record(DistinctSamples(50));
    EXPECT_EQ(panel_.SliderOf(Slider::AutoPosition).Position(), 30);
    EXPECT_TRUE(Placements().empty());
}

}  // namespace
}  // namespace vellumar::testing
