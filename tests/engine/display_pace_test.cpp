#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "tests/engine/engine_fixture.h"

namespace vellumar::testing {
namespace {

using std::chrono::milliseconds;

// What the window shows of ticks that come every tick_ms while the pointer
// moves: the recorder's labels no closer than 100 ms apart, the replay's progress no closer than
// 33 ms, and at the end always the last tick.
struct PaceCase {
    const char* name;
    int tick_ms;
    std::vector<std::string> steps_shown;
    // Leaves out the closing 16, which the test adds for every case.
    std::vector<int> progress_shown;

    friend void PrintTo(const PaceCase& c, std::ostream* out) { *out << c.name; }
};

class DisplayPaceTest : public EngineTest, public ::testing::WithParamInterface<PaceCase> {
protected:
    void SetUp() override { display_step_ = milliseconds(GetParam().tick_ms); }
};

TEST_P(DisplayPaceTest, RecordingLabelsFollowTheTicksAtThePaceOfTheEye) {
    Create();
    engine_->StartClick();
    std::vector<std::string> shown;
    for (int tick = 0; tick < 16; ++tick) {
        desktop_.SetPointer({tick, tick});
        Tick();
        const std::string steps = panel_.TextOf(Text::Label_step);
        if (shown.empty() || shown.back() != steps) shown.push_back(steps);
    }
    EXPECT_EQ(shown, GetParam().steps_shown);
    engine_->StopClick();
    // At 5 ms the sixteen ticks span 75 ms, so the label stayed at 0 Steps until the stop brought
    // it up to date. The number is the last sample's index, one less than the count.
    EXPECT_EQ(panel_.TextOf(Text::Label_step), "15 Steps");
    EXPECT_EQ(panel_.TextOf(Text::Label_x), "X : 15(959)");
}

TEST_P(DisplayPaceTest, ReplayProgressFollowsTheTicksAtThePaceOfTheEye) {
    CreateWithDefaultPair(DistinctSamples(16));
    engine_->AutoClick();
    // Whatever the history holds from before the first tick must not be compared.
    const std::size_t before = panel_.ProgressHistory().size();
    Tick(17);
    ASSERT_EQ(engine_->State(), Activity::Idle);
    const std::vector<int> shown(panel_.ProgressHistory().begin() + static_cast<std::ptrdiff_t>(before),
                                 panel_.ProgressHistory().end());
    std::vector<int> expected = GetParam().progress_shown;
    expected.push_back(16);
    EXPECT_EQ(shown, expected);
}

// The step count alone, with the pointer at rest, changes at every tick and
// is shown four times a second; once the pointer moves, the labels follow at
// ten a second again, counted from the last update.
TEST_F(EngineTest, RestingPointerShowsTheStepCountFourTimesASecond) {
    display_step_ = milliseconds(20);
    Create();
    engine_->StartClick();
    std::vector<std::string> shown;
    for (int tick = 0; tick < 24; ++tick) {
        const int moved = tick < 16 ? 0 : tick;
        desktop_.SetPointer({moved, moved});
        Tick();
        const std::string steps = panel_.TextOf(Text::Label_step);
        if (shown.empty() || shown.back() != steps) shown.push_back(steps);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"0 Steps", "13 Steps", "18 Steps", "23 Steps"}));
    EXPECT_EQ(panel_.TextOf(Text::Label_x), "X : 23(1471)");
    engine_->StopClick();
    EXPECT_EQ(panel_.TextOf(Text::Label_step), "23 Steps");
}

// While the pointer rests, an update writes the step count alone; the first
// update of each recording writes every label, also where the pointer rests
// where the last recording left it, and so does the first after a move.
TEST_F(EngineTest, RestingPointerUpdatesTheStepCountAlone) {
    display_step_ = milliseconds(20);
    Create();
    desktop_.SetPointer({7, 9});
    for (int recording = 0; recording < 2; ++recording) {
        SCOPED_TRACE("recording " + std::to_string(recording + 1));
        const int steps_before = panel_.TextWrites(Text::Label_step);
        const int x_before = panel_.TextWrites(Text::Label_x);
        const int buttons_before = panel_.TextWrites(Text::Label_buttonstate);
        engine_->StartClick();
        Tick(16);
        EXPECT_EQ(panel_.TextWrites(Text::Label_step) - steps_before, 2);
        EXPECT_EQ(panel_.TextWrites(Text::Label_x) - x_before, 1);
        EXPECT_EQ(panel_.TextWrites(Text::Label_buttonstate) - buttons_before, 1);
        EXPECT_EQ(panel_.TextOf(Text::Label_x), "X : 7(447)");
        desktop_.SetPointer({8, 9});
        Tick(5);
        EXPECT_EQ(panel_.TextOf(Text::Label_x), "X : 8(511)");
        desktop_.SetPointer({7, 9});
        Tick();
        engine_->StopClick();
        EXPECT_EQ(panel_.TextOf(Text::Label_x), "X : 7(447)");
    }
}

// At 20 ms a label waits five ticks, 100 ms, and progress two, 40 ms. At 40 ms a label waits
// three, since two make only 80 ms. At 5 ms progress waits seven, 35 ms, hence 1, 8, 15.
INSTANTIATE_TEST_SUITE_P(Intervals, DisplayPaceTest,
                         ::testing::Values(PaceCase{"every5ms", 5, {"0 Steps"}, {1, 8, 15}},
                                           PaceCase{"every20ms",
                                                    20,
                                                    {"0 Steps", "5 Steps", "10 Steps", "15 Steps"},
                                                    {1, 3, 5, 7, 9, 11, 13, 15}},
                                           PaceCase{"every40ms",
                                                    40,
                                                    {"0 Steps", "3 Steps", "6 Steps", "9 Steps", "12 Steps",
                                                     "15 Steps"},
                                                    {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vellumar::testing
