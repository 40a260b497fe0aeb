#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <numeric>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/normalised_coordinates.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/event_flags.h"

namespace vellumar::testing {
namespace {

// The same release as a whole action. Comparing with it also proves that the event carries no
// target pixel.
const DesktopAction kReleaseEvent{DesktopAction::Kind::Injection,
                                  PointerEvent{std::nullopt, ButtonAction::Release, ButtonAction::Release}};

Pixel At(const TracePoint& sample, std::int32_t dx = 0, std::int32_t dy = 0) {
    return {sample.X + dx, sample.Y + dy};
}

class ReplayTest : public EngineTest {
protected:
    // Keeps the positions of DistinctSamples and replaces just the button codes, so a test can
    // check buttons and still tell the samples apart by pixel. In these codes 1 is the left
    // button, 2 the right and 3 both.
    static std::vector<TracePoint> WithCodes(const std::vector<std::int32_t>& codes) {
        std::vector<TracePoint> samples = DistinctSamples(static_cast<int>(codes.size()));
        for (std::size_t i = 0; i < codes.size(); ++i) samples[i].Buttons = codes[i];
        return samples;
    }

    // The pixel an injected move took the pointer to.
    static Pixel PixelOf(const DesktopAction& action) {
        // An action without a move yields a pixel far from those the tests expect, so a comparison
        // fails with a readable value instead of value() throwing.
        return action.event.move_to.value_or(Pixel{-99999, -99999});
    }

    // The controls left enabled while a replay runs. The offsets stay usable because they may be
    // changed between ticks.
    static std::vector<Control> OnlyOffsets() { return {Control::Offset_x, Control::Offset_y}; }
};

TEST_F(ReplayTest, FromTheStartPositionInjectsOneSampleATickThenReleasesAndRestores) {
    const auto samples = DistinctSamples(100);
    CreateWithDefaultPair(samples);
    panel_.MoveSlider(Slider::AutoPosition, 40);
    // Taken after the slider move and before the start, as the state the finish has to bring back.
    const auto idle = panel_.EnabledControls();

    engine_->AutoClick();
    EXPECT_EQ(panel_.EnabledControls(), OnlyOffsets());
    EXPECT_EQ(panel_.ProgressMax(), 100);
    EXPECT_EQ(panel_.ProgressPosition(), 40);
    for (std::size_t tick = 1; tick <= 60; ++tick) {
        Tick();
        const auto events = MouseEvents();
        ASSERT_EQ(events.size(), tick);
        EXPECT_EQ(EventFlags(events.back().event), kMove);
        // Tick 1 plays sample 40, the start position, and tick 60 plays sample 99, hence the index
        // 39 + tick.
        EXPECT_EQ(PixelOf(events.back()), At(samples[39 + tick])) << "tick " << tick;
        EXPECT_EQ(panel_.ProgressPosition(), static_cast<int>(40 + tick));
    }
    // Sample 99 was the last; the finish comes with the next tick.
    EXPECT_EQ(timers_.RunningCount(), 1U);
    EXPECT_EQ(panel_.EnabledControls(), OnlyOffsets());

    // Tick 61 finds no sample left, so it injects the release in place of a move.
    Tick();
    const auto events = MouseEvents();
    ASSERT_EQ(events.size(), 61U);
    EXPECT_EQ(events.back(), kReleaseEvent);
    EXPECT_EQ(timers_.RunningCount(), 0U);
    EXPECT_FALSE(desktop_.Watched()) << "Esc is given back to the other programs";
    EXPECT_EQ(panel_.EnabledControls(), idle);
    // 61 values, 40 to 100: one set by the start and one for each of the 60 samples. The finishing
    // tick adds none.
    std::vector<int> progress(61);
    std::iota(progress.begin(), progress.end(), 40);
    EXPECT_EQ(panel_.ProgressHistory(), progress);
    EXPECT_TRUE(panel_.Errors().empty());

    Tick(3);
    EXPECT_EQ(MouseEvents().size(), 61U) << "no tick after the finish";
}

// The finish has two halves: the tick injects the release and goes quiet, and work posted to the
// window thread then stops the timer and enables the controls. The order matters, since a control
// enabled while the timer still runs could start something in the middle of a replay.
TEST_F(ReplayTest, FinishTickGoesQuietAndTheTimerStopsBeforeAnyControlComesBack) {
    CreateWithDefaultPair(DistinctSamples(2));
    engine_->AutoClick();
    Tick(2);
    std::vector<std::size_t> timers_running_at_enable;
    // Notes how many timers run at the moment a control is enabled, which a check made after the
    // fact could not show.
    panel_.OnEnabledChange([&](Control, bool enabled) {
        if (enabled) timers_running_at_enable.push_back(timers_.RunningCount());
    });

    // TickAll is used here instead of Tick because it leaves the posted work waiting until
    // RunPosted, which opens the gap between the two halves.
    timers_.TickAll();
    EXPECT_EQ(MouseEvents().back(), kReleaseEvent);
    EXPECT_TRUE(timers_running_at_enable.empty()) << "the tick itself enables nothing";
    // Ticks that arrive before the window thread has stopped the timer.
    timers_.TickAll();
    timers_.TickAll();
    // Two moves and one release: the two late ticks neither play a sample nor release again.
    EXPECT_EQ(MouseEvents().size(), 3U);

    panel_.RunPosted();
    // all_of is true for an empty range, so without this check the next one would pass even if no
    // control had been enabled.
    ASSERT_FALSE(timers_running_at_enable.empty());
    EXPECT_TRUE(std::all_of(timers_running_at_enable.begin(), timers_running_at_enable.end(),
                            [](std::size_t running) { return running == 0; }));
    EXPECT_TRUE(panel_.IsEnabled(Control::Auto));
    // The handler refers to a local vector that is gone once the test body returns, while the
    // panel lives on in the fixture.
    panel_.OnEnabledChange(nullptr);
}

struct CodeCase {
    const char* name;
    std::vector<std::int32_t> codes;
    // One entry for each sample that injects something. The release at the end is left out because
    // the test appends it.
    std::vector<std::uint32_t> flags;

    friend void PrintTo(const CodeCase& c, std::ostream* out) { *out << c.name; }
};

class ButtonCodeReplayTest : public ReplayTest, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(ButtonCodeReplayTest, EachSampleChangesTheButtonsThatDifferFromThePreviousOne) {
    const CodeCase& c = GetParam();
    CreateWithDefaultPair(WithCodes(c.codes));
    engine_->AutoClick();
    // One tick for each sample and one more for the finish.
    Tick(static_cast<int>(c.codes.size()) + 1);

    std::vector<std::uint32_t> expected = c.flags;
    expected.push_back(kReleaseBoth);
    EXPECT_EQ(MouseEventFlags(), expected);
    // Progress counts every sample, also those that injected nothing.
    EXPECT_EQ(panel_.ProgressPosition(), static_cast<int>(c.codes.size()));
    EXPECT_FALSE(desktop_.ButtonDown(MouseButton::Left));
    EXPECT_FALSE(desktop_.ButtonDown(MouseButton::Right));
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, ButtonCodeReplayTest,
    ::testing::Values(
        CodeCase{"PressesAndReleases",
                 {0, 1, 1, 3, 2, 0},
                 {kMove, kMove | kLeftDown, kMove, kMove | kRightDown, kMove | kLeftUp, kMove | kRightUp}},
        // 0->7 and 7->1 inject nothing; 1->0 releases the left button.
        CodeCase{"CodeSevenAndTheTransitionAfterIt", {0, 7, 1, 0}, {kMove, kMove | kLeftUp}},
        CodeCase{"NegativeCode", {3, -1, 0, 2}, {kMove | kLeftDown | kRightDown, kMove | kRightDown}}),
    [](const ::testing::TestParamInfo<CodeCase>& info) { return std::string(info.param.name); });

class EscTest : public ReplayTest, public ::testing::WithParamInterface<int> {};

TEST_P(EscTest, EscHeldAtATickOnlyReleasesBothButtons) {
    const int played = GetParam();
    // Code 3 in all samples keeps both buttons down from the first tick on, so after two played
    // samples the release has real work to do.
    CreateWithDefaultPair(WithCodes({3, 3, 3, 3}));
    EXPECT_FALSE(desktop_.Watched());
    engine_->AutoClick();
    EXPECT_TRUE(desktop_.Watched());
    EXPECT_TRUE(desktop_.EscapeWatched());
    // With a parameter of 0 no tick runs, and Esc is met by the very first one.
    Tick(played);
    ASSERT_EQ(MouseEvents().size(), static_cast<std::size_t>(played));

    desktop_.SetKey(Key::Escape, true);
    // The key is looked at before the sample is played, so this tick adds the release and no move.
    Tick();
    const auto events = MouseEvents();
    ASSERT_EQ(events.size(), static_cast<std::size_t>(played) + 1);
    EXPECT_EQ(events.back(), kReleaseEvent);
    EXPECT_FALSE(desktop_.ButtonDown(MouseButton::Left));
    EXPECT_FALSE(desktop_.ButtonDown(MouseButton::Right));
    EXPECT_EQ(panel_.ProgressPosition(), played) << "the sample due at that tick is not played";
    EXPECT_EQ(timers_.RunningCount(), 0U);
    EXPECT_FALSE(desktop_.Watched()) << "Esc is given back to the other programs";
    EXPECT_TRUE(panel_.IsEnabled(Control::Auto));
    EXPECT_FALSE(panel_.IsEnabled(Control::Stop));
}

// 0 stops the replay before a button was pressed, 2 in the middle with both held. The release is
// injected in both cases.
INSTANTIATE_TEST_SUITE_P(SamplesPlayedBefore, EscTest, ::testing::Values(0, 2));

TEST_F(ReplayTest, LoopWrapsWithoutAnEventAndPlaysFromTheFirstSampleAgain) {
    const auto samples = DistinctSamples(3);
    CreateWithDefaultPair(samples);
    panel_.CheckLoop(true);
    engine_->AutoClick();

    std::vector<std::size_t> events_after_tick;
    std::vector<int> progress_after_tick;
    for (int tick = 0; tick < 8; ++tick) {
        Tick();
        events_after_tick.push_back(MouseEvents().size());
        progress_after_tick.push_back(panel_.ProgressPosition());
    }
    // A round over three samples takes four ticks. Ticks 4 and 8 are the wraps: the event count
    // stands still and the progress falls back to 0.
    EXPECT_EQ(events_after_tick, (std::vector<std::size_t>{1, 2, 3, 3, 4, 5, 6, 6}));
    EXPECT_EQ(progress_after_tick, (std::vector<int>{1, 2, 3, 0, 1, 2, 3, 0}));
    const auto events = MouseEvents();
    for (std::size_t i = 0; i < events.size(); ++i) EXPECT_EQ(PixelOf(events[i]), At(samples[i % 3])) << i;
    EXPECT_EQ(panel_.EnabledControls(), OnlyOffsets());

    desktop_.SetKey(Key::Escape, true);
    // After the wrap on tick 8 sample 0 would be due here; Esc takes its place, making the seventh
    // event the release.
    Tick();
    EXPECT_EQ(MouseEvents().size(), 7U);
    EXPECT_EQ(MouseEvents().back(), kReleaseEvent);
    EXPECT_EQ(timers_.RunningCount(), 0U);
    EXPECT_TRUE(panel_.IsEnabled(Control::Loop));
}

TEST_F(ReplayTest, LoopRestartsAtSampleZeroWithTheButtonsStillHeldAcrossTheWrap) {
    const auto samples = WithCodes({1, 0, 2});
    CreateWithDefaultPair(samples);
    panel_.MoveSlider(Slider::AutoPosition, 1);
    panel_.CheckLoop(true);
    engine_->AutoClick();
    Tick(3);
    EXPECT_TRUE(desktop_.ButtonDown(MouseButton::Right)) << "the wrap releases nothing";
    Tick(2);

    // 0->0, 0->2, wrap, 2->1, 1->0.
    EXPECT_EQ(MouseEventFlags(), (std::vector<std::uint32_t>{kMove, kMove | kRightDown,
                                                             kMove | kLeftDown | kRightUp, kMove | kLeftUp}));
    const auto events = MouseEvents();
    EXPECT_EQ(PixelOf(events[0]), At(samples[1]));
    EXPECT_EQ(PixelOf(events[1]), At(samples[2]));
    EXPECT_EQ(PixelOf(events[2]), At(samples[0]));
    EXPECT_EQ(PixelOf(events[3]), At(samples[1]));
}

// How the samples came to be there before the replay. Just a recording that was not saved leaves
// Save enabled.
enum class Before { RecordedNotSaved, RecordedAndSaved, PairFromDisk };

struct SaveCase {
    const char* name;
    Before before;
    // Expected both before and after the replay; during it Save is disabled in all three cases.
    bool save_enabled;

    friend void PrintTo(const SaveCase& c, std::ostream* out) { *out << c.name; }
};

class SaveAcrossReplayTest : public ReplayTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SaveAcrossReplayTest, SaveComesBackOnlyIfItWasEnabledBefore) {
    const SaveCase& c = GetParam();
    if (c.before == Before::PairFromDisk) {
        CreateWithDefaultPair(DistinctSamples(3));
    } else {
        Create();
        Record(DistinctSamples(3));
        if (c.before == Before::RecordedAndSaved) {
            panel_.AnswerSaveDialog("kept.trc");
            engine_->SaveClick();
        }
    }
    ASSERT_EQ(panel_.IsEnabled(Control::Save), c.save_enabled);

    engine_->AutoClick();
    EXPECT_FALSE(panel_.IsEnabled(Control::Save));
    // Three samples and the finishing tick, after which the controls are back.
    Tick(4);
    ASSERT_EQ(timers_.RunningCount(), 0U);
    EXPECT_EQ(panel_.IsEnabled(Control::Save), c.save_enabled);
}

INSTANTIATE_TEST_SUITE_P(States, SaveAcrossReplayTest,
                         ::testing::Values(SaveCase{"RecordedNotSaved", Before::RecordedNotSaved, true},
                                           SaveCase{"RecordedAndSaved", Before::RecordedAndSaved, false},
                                           SaveCase{"PairFromDisk", Before::PairFromDisk, false}),
                         [](const ::testing::TestParamInfo<SaveCase>& info) {
                             return std::string(info.param.name);
                         });

// The first replay begins with Save enabled and the second with it disabled. The state to restore
// has to be taken anew at each start, or the second finish would enable Save for a recording that
// is already saved.
TEST_F(ReplayTest, SaveEnabledBeforeOneReplayIsNotCarriedToTheNext) {
    Create();
    Record(DistinctSamples(2));
    engine_->AutoClick();
    Tick(3);
    ASSERT_TRUE(panel_.IsEnabled(Control::Save));
    panel_.AnswerSaveDialog("kept.trc");
    engine_->SaveClick();
    ASSERT_FALSE(panel_.IsEnabled(Control::Save));

    engine_->AutoClick();
    Tick(3);
    ASSERT_EQ(timers_.RunningCount(), 0U);
    EXPECT_FALSE(panel_.IsEnabled(Control::Save));
}

TEST_F(ReplayTest, OffsetsShiftEveryReplayedSample) {
    const auto samples = DistinctSamples(4);
    CreateWithDefaultPair(samples);
    panel_.MoveSlider(Slider::Offset_x, 10);
    panel_.MoveSlider(Slider::Offset_y, -5);
    engine_->AutoClick();
    Tick(4);

    const auto events = MouseEvents();
    ASSERT_EQ(events.size(), 4U);
    for (std::size_t i = 0; i < events.size(); ++i)
        EXPECT_EQ(PixelOf(events[i]), At(samples[i], 10, -5)) << i;
}

// The offset is added when a sample is played, not when the replay starts. Samples 0 and 1
// therefore stay in place, while 2, 3 and 4 move by 10.
TEST_F(ReplayTest, OffsetMovedDuringReplayShiftsTheRemainingSamplesFromTheNextTick) {
    const auto samples = DistinctSamples(5);
    CreateWithDefaultPair(samples);
    engine_->AutoClick();
    Tick(2);
    panel_.MoveSlider(Slider::Offset_x, 10);
    EXPECT_EQ(panel_.TextOf(Text::OffsetX_title), "Offset X: 10");
    Tick(3);

    const auto events = MouseEvents();
    ASSERT_EQ(events.size(), 5U);
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(PixelOf(events[i]), At(samples[i], i < 2 ? 0 : 10)) << i;
    }
}

// A pixel on a 1024 x 768 screen and the normalised value expected for each axis. Negative pixels
// are included because truncation and rounding down differ there.
struct NormalisationCase {
    std::int32_t x;
    std::int32_t y;
    std::int32_t nx;
    std::int32_t ny;

    friend void PrintTo(const NormalisationCase& c, std::ostream* out) { *out << c.x << ", " << c.y; }
};

class NormalisationTest : public ReplayTest, public ::testing::WithParamInterface<NormalisationCase> {};

TEST_P(NormalisationTest, PixelTimes65535DividedByTheScreenSizeTruncatedTowardZero) {
    const NormalisationCase& c = GetParam();
    desktop_.SetScreenSize(1024, 768);
    CreateWithDefaultPair({{c.x, c.y, kNoButton}});
    engine_->AutoClick();
    Tick();
    const auto events = MouseEvents();
    ASSERT_EQ(events.size(), 1U);
    // The move goes to the pixel the normalised value stands for.
    EXPECT_EQ(PixelOf(events[0]), (Pixel{PixelFromNormalised(c.nx, 1024), PixelFromNormalised(c.ny, 768)}));
    // 512 * 65535 / 1024 is 32767.5 and gives 32767; 767 * 65535 / 768 is about 65449.7 and gives
    // 65449.
    EXPECT_EQ(NormalisePixel(c.x, 1024), c.nx);
    EXPECT_EQ(NormalisePixel(c.y, 768), c.ny);
}

// On 1024 x 768. A factor of 65536 would give 32768 for the centre, 64 for x 1
// and 65472 for x 1023; rounding down instead of toward zero would give -6400
// and -86 for -100, -1.
INSTANTIATE_TEST_SUITE_P(Pixels, NormalisationTest,
                         ::testing::Values(NormalisationCase{0, 0, 0, 0},
                                           NormalisationCase{512, 384, 32767, 32767},
                                           NormalisationCase{1, 1, 63, 85},
                                           NormalisationCase{1023, 767, 65471, 65449},
                                           NormalisationCase{-100, -1, -6399, -85},
                                           NormalisationCase{-512, -384, -32767, -32767}));

TEST_F(ReplayTest, ScreenSizeIsReadAtEveryTick) {
    // Both samples are the same, so a different target on the second tick can come from the new
    // screen size alone.
    CreateWithDefaultPair({{3, 3, kNoButton}, {3, 3, kNoButton}});
    engine_->AutoClick();
    Tick();
    // Wider than the normalised range: 3 * 65535 / 200000 truncates to 0,
    // which stands for pixel 0.
    desktop_.SetScreenSize(200000, 200000);
    Tick();
    const auto events = MouseEvents();
    ASSERT_EQ(events.size(), 2U);
    EXPECT_EQ(PixelOf(events[0]), (Pixel{3, 3}));
    EXPECT_EQ(PixelOf(events[1]), (Pixel{0, 0}));
}

TEST_F(ReplayTest, MissingLinesReplayAsTheTopLeftCornerPlusTheOffsets) {
    WriteFile("default.trc", "100,200,1\r\n");
    WriteFile("default.stp", "3\r\n");
    Create();
    panel_.MoveSlider(Slider::Offset_x, 10);
    panel_.MoveSlider(Slider::Offset_y, 20);
    engine_->AutoClick();
    Tick(3);

    const auto events = MouseEvents();
    ASSERT_EQ(events.size(), 3U);
    EXPECT_EQ(PixelOf(events[0]), (Pixel{110, 220}));
    EXPECT_EQ(PixelOf(events[1]), (Pixel{10, 20}));
    EXPECT_EQ(PixelOf(events[2]), (Pixel{10, 20}));
    EXPECT_EQ(MouseEventFlags(), (std::vector<std::uint32_t>{kMove | kLeftDown, kMove | kLeftUp, kMove}));
    EXPECT_TRUE(panel_.Errors().empty());
}

// One kind of damage to the trace file. trace_bytes is not used when remove_trace is set, and
// in_message is a piece of text the error has to contain; lines are counted from 1.
struct UnreadableCase {
    const char* name;
    bool remove_trace;
    std::string trace_bytes;
    std::string in_message;

    friend void PrintTo(const UnreadableCase& c, std::ostream* out) { *out << c.name; }
};

class UnreadableTraceReplayTest : public ReplayTest, public ::testing::WithParamInterface<UnreadableCase> {};

TEST_P(UnreadableTraceReplayTest, ErrorIsShownAndEveryControlComesBack) {
    const UnreadableCase& c = GetParam();
    Create();
    // The damage is done after a good recording. The error still appears because the start of a
    // replay reads default.trc again instead of relying on the samples in memory.
    Record(DistinctSamples(3));
    if (c.remove_trace) {
        std::filesystem::remove("default.trc");
    } else {
        WriteFile("default.trc", c.trace_bytes);
    }
    const auto before = panel_.EnabledControls();
    ASSERT_TRUE(panel_.IsEnabled(Control::Save));

    engine_->AutoClick();
    // An assertion rather than an expectation, since the next lines index the first error.
    ASSERT_EQ(panel_.Errors().size(), 1U);
    EXPECT_TRUE(MentionsIgnoringCase(panel_.Errors()[0], "default.trc")) << panel_.Errors()[0];
    EXPECT_TRUE(MentionsIgnoringCase(panel_.Errors()[0], c.in_message)) << panel_.Errors()[0];
    EXPECT_EQ(panel_.EnabledControls(), before);
    EXPECT_EQ(timers_.RunningCount(), 0U);
    // A tick after the failed start shows that no timer was left behind to play the samples.
    Tick();
    EXPECT_TRUE(MouseEvents().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Damage, UnreadableTraceReplayTest,
    ::testing::Values(UnreadableCase{"Missing", true, "", "default.trc"},
                      UnreadableCase{"FieldMissing", false, "1,2,0\r\n3,4\r\n5,6,0\r\n", "line 2"},
                      UnreadableCase{"NotANumber", false, "1,2,0\r\n3,4,0\r\nx,6,0\r\n", "line 3"}),
    [](const ::testing::TestParamInfo<UnreadableCase>& info) { return std::string(info.param.name); });

// A refused timer must leave the engine ready for another try: the second AutoClick, with the same
// engine and samples, plays to the end.
TEST_F(ReplayTest, RefusedTimerStartIsReportedAndTheControlsComeBack) {
    CreateWithDefaultPair(DistinctSamples(2));
    const auto before = panel_.EnabledControls();
    timers_.RefuseStarts(true);
    engine_->AutoClick();
    ASSERT_EQ(panel_.Errors().size(), 1U);
    EXPECT_EQ(panel_.EnabledControls(), before);
    EXPECT_EQ(timers_.RunningCount(), 0U);
    Tick();
    EXPECT_TRUE(MouseEvents().empty());

    timers_.RefuseStarts(false);
    engine_->AutoClick();
    Tick(3);
    EXPECT_EQ(MouseEventFlags(), (std::vector<std::uint32_t>{kMove, kMove, kReleaseBoth}));
    EXPECT_EQ(panel_.EnabledControls(), before);
}

enum class Empty { StepFileHoldingZero, RecordingOfNoSamples, LoadedPairOfNoSamples };

struct EmptyCase {
    const char* name;
    Empty how;

    friend void PrintTo(const EmptyCase& c, std::ostream* out) { *out << c.name; }
};

class NothingToReplayTest : public ReplayTest, public ::testing::WithParamInterface<EmptyCase> {};

// With no samples there is nothing to start from, so a Loop replay that could
// never end cannot begin.
TEST_P(NothingToReplayTest, NeitherAutoNorTheStartPositionIsOffered) {
    switch (GetParam().how) {
        case Empty::StepFileHoldingZero:
            WriteFile("default.trc", "");
            WriteFile("default.stp", "0\r\n");
            Create();
            break;
        case Empty::RecordingOfNoSamples:
            Create();
            // No tick comes between start and stop, so the recording ends without a sample.
            engine_->StartClick();
            engine_->StopClick();
            break;
        case Empty::LoadedPairOfNoSamples:
            CreateWithDefaultPair(DistinctSamples(5));
            // Moves the start position off 0 first, so that the check for position 0 proves the
            // empty pair has reset it.
            panel_.MoveSlider(Slider::AutoPosition, 3);
            WritePairFiles("empty", {});
            panel_.AnswerOpenDialog("empty.trc");
            engine_->LoadClick();
            break;
    }
    EXPECT_EQ(engine_->StepCount(), 0U);
    EXPECT_EQ(panel_.TextOf(Text::Label_step), "0 Step");
    EXPECT_EQ(panel_.SliderOf(Slider::AutoPosition).Minimum(), 0);
    // Count minus one would be -1 here; the range has to collapse to 0..0 instead.
    EXPECT_EQ(panel_.SliderOf(Slider::AutoPosition).Maximum(), 0);
    EXPECT_EQ(panel_.SliderOf(Slider::AutoPosition).Position(), 0);
    EXPECT_FALSE(panel_.IsEnabled(Control::Auto));
    EXPECT_FALSE(panel_.IsEnabled(Control::AutoPosition));
    // The streamed text is evaluated when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(panel_.Errors().empty()) << panel_.Errors().front();
}

INSTANTIATE_TEST_SUITE_P(Ways, NothingToReplayTest,
                         ::testing::Values(EmptyCase{"StepFileHoldingZero", Empty::StepFileHoldingZero},
                                           EmptyCase{"RecordingOfNoSamples", Empty::RecordingOfNoSamples},
                                           EmptyCase{"LoadedPairOfNoSamples", Empty::LoadedPairOfNoSamples}),
                         [](const ::testing::TestParamInfo<EmptyCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(ReplayTest, ClosingDuringReplayStopsTheTimerAndReleasesBothButtons) {
    CreateWithDefaultPair(WithCodes({3, 3, 3}));
    engine_->AutoClick();
    Tick();
    ASSERT_TRUE(desktop_.ButtonDown(MouseButton::Left) && desktop_.ButtonDown(MouseButton::Right));

    // Closing releases the buttons itself, without waiting for a tick.
    engine_->FormDestroy();
    EXPECT_EQ(timers_.RunningCount(), 0U);
    EXPECT_EQ(MouseEvents().back(), kReleaseEvent);
    EXPECT_FALSE(desktop_.ButtonDown(MouseButton::Left));
    EXPECT_FALSE(desktop_.ButtonDown(MouseButton::Right));
    EXPECT_EQ(timers_.TickAll(), 0);
    // Destroying the engine after FormDestroy must not release a second time: the total stays at
    // one move and one release.
    engine_.reset();
    EXPECT_EQ(MouseEvents().size(), 2U) << "the buttons are released once";
}

TEST_F(ReplayTest, ClosingDuringAReplayWhoseReleaseIsNotConfirmedSaysSoOnStderr) {
    CreateWithDefaultPair(WithCodes({1, 1, 1}));
    engine_->AutoClick();
    Tick();
    // Set after the first tick, so the sample is played normally and the release on closing is
    // what goes unconfirmed.
    desktop_.SetConfirmationFailure("The compositor has not confirmed the release.");
    ::testing::internal::CaptureStderr();
    engine_->FormDestroy();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Vellumar10: The compositor has not confirmed the release.\n");
    // The timer is stopped even though the release ended in an error.
    EXPECT_EQ(timers_.RunningCount(), 0U);
}

TEST_F(ReplayTest, ClosingAfterTheReplayEndedInjectsNothing) {
    CreateWithDefaultPair(WithCodes({1}));
    engine_->AutoClick();
    // One tick for the single sample and one for the finish, so the release has already happened
    // when the form closes.
    Tick(2);
    ASSERT_EQ(MouseEvents().size(), 2U);
    engine_->FormDestroy();
    engine_.reset();
    EXPECT_EQ(MouseEvents().size(), 2U);
}

TEST_F(ReplayTest, NextReplayStartsFromReleasedButtonsAndTheStartPosition) {
    CreateWithDefaultPair(WithCodes({0, 1}));
    engine_->AutoClick();
    Tick(3);
    EXPECT_EQ(panel_.ProgressPosition(), 2);
    panel_.MoveSlider(Slider::AutoPosition, 1);
    engine_->AutoClick();
    EXPECT_EQ(panel_.ProgressPosition(), 1);
    Tick(2);
    // The left button is pressed again: the finish released it.
    EXPECT_EQ(MouseEventFlags(), (std::vector<std::uint32_t>{kMove, kMove | kLeftDown, kReleaseBoth,
                                                             kMove | kLeftDown, kReleaseBoth}));
}

TEST_F(ReplayTest, ReplayIntervalSetsTheTimerPeriodAndItsLabel) {
    CreateWithDefaultPair(DistinctSamples(2));
    panel_.MoveSlider(Slider::ReadInterval, 50);
    EXPECT_EQ(panel_.TextOf(Text::Read_title), "Read : 50ms");
    // The idle timer takes the new interval at once; the check after AutoClick shows that the
    // running timer uses it too.
    EXPECT_EQ(engine_->core().replayer().Timer().Interval(), 50);
    engine_->AutoClick();
    EXPECT_EQ(timers_.IntervalOfOnlyTimer(), 50U);
}

}  // namespace
}  // namespace vellumar::testing
