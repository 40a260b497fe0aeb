#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "tests/engine/engine_fixture.h"
#include "tests/engine/event_flags.h"

namespace vellumar::testing {
namespace {

// Ways a replay ends that the replay tests do not already take with a button
// held down.
enum class Ending {
    kEscAfterALoopWrap,
    kCloseAtALoopWrap,
    // No FormDestroy comes first, so destroying the engine must release the buttons by itself.
    kEngineDestroyedWithoutClose,
    // The last tick has run, but its posted message has not been handled yet.
    kCloseBeforeTheFinishReachedTheWindow,
    kReadErrorAfterLinesHoldingButtons,
};

struct EndingCase {
    const char* name;
    Ending ending;
    // One code for each sample; 3 holds both buttons.
    std::vector<std::int32_t> codes;
    bool loop;
    // Ticks before the ending; both buttons are down after them.
    int ticks;

    friend void PrintTo(const EndingCase& c, std::ostream* out) { *out << c.name; }
};

class ReplayEndingTest : public EngineTest, public ::testing::WithParamInterface<EndingCase> {
protected:
    void WritePairOfCodes(const std::vector<std::int32_t>& codes, const std::string& extra_line) {
        std::vector<TracePoint> samples = DistinctSamples(static_cast<int>(codes.size()));
        for (std::size_t i = 0; i < codes.size(); ++i) samples[i].Buttons = codes[i];
        WritePairFiles("default", samples);
        if (!extra_line.empty()) {
            WriteFile("default.trc", ReadFile("default.trc") + extra_line + "\r\n");
            WriteFile("default.stp", std::to_string(codes.size() + 1) + "\r\n");
        }
    }
};

TEST_P(ReplayEndingTest, LeavesNoButtonDownOnTheDesktop) {
    const EndingCase& c = GetParam();
    const bool read_error = c.ending == Ending::kReadErrorAfterLinesHoldingButtons;
    // Must come before Create, so that the engine starts with this pair.
    WritePairOfCodes(c.codes, read_error ? "7,7" : "");
    Create();
    panel_.CheckLoop(c.loop);
    engine_->AutoClick();
    Tick(c.ticks);
    if (!read_error) {
        // Without this, the checks at the end would also pass for a replay that never pressed
        // anything.
        ASSERT_TRUE(desktop_.ButtonDown(MouseButton::Left) && desktop_.ButtonDown(MouseButton::Right));
    }

    switch (c.ending) {
        case Ending::kEscAfterALoopWrap:
            desktop_.SetKey(Key::Escape, true);
            Tick();
            EXPECT_TRUE(panel_.IsEnabled(Control::Auto));
            break;
        case Ending::kCloseAtALoopWrap: engine_->FormDestroy(); break;
        // The desktop, panel and timers outlive the engine, and the checks after the switch use
        // only those.
        case Ending::kEngineDestroyedWithoutClose: engine_.reset(); break;
        case Ending::kCloseBeforeTheFinishReachedTheWindow:
            // Runs the timers without delivering the finish to the window, which the one pending
            // post confirms; the form is then closed with it still waiting.
            timers_.TickAll();
            ASSERT_EQ(panel_.PendingPosts(), 1U);
            engine_->FormDestroy();
            break;
        case Ending::kReadErrorAfterLinesHoldingButtons:
            ASSERT_EQ(panel_.Errors().size(), 1U);
            EXPECT_TRUE(
                MentionsIgnoringCase(panel_.Errors()[0], "line " + std::to_string(c.codes.size() + 1)))
                << panel_.Errors()[0];
            EXPECT_TRUE(panel_.IsEnabled(Control::Auto));
            break;
    }

    EXPECT_FALSE(desktop_.ButtonDown(MouseButton::Left));
    EXPECT_FALSE(desktop_.ButtonDown(MouseButton::Right));
    EXPECT_EQ(timers_.RunningCount(), 0U);
    const auto events = MouseEvents();
    if (read_error) {
        EXPECT_TRUE(events.empty()) << "the whole file is read before the first sample plays";
    } else {
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(EventFlags(events.back().event), kReleaseBoth);
    }
}

// In CloseAtALoopWrap the third tick is the wrap itself, so the close comes before sample 0 plays
// again. EngineDestroyedWithoutClose stops after two of three samples, in the middle of a replay.
// CloseBeforeTheFinishReachedTheWindow plays both samples in two ticks, and the TickAll in the
// switch is the one that finishes.
INSTANTIATE_TEST_SUITE_P(
    Endings, ReplayEndingTest,
    ::testing::Values(
        // Ticks 1 and 2 play, tick 3 wraps with both buttons held, tick 4 plays sample 0 again.
        EndingCase{"EscAfterALoopWrap", Ending::kEscAfterALoopWrap, {3, 3}, true, 4},
        EndingCase{"CloseAtALoopWrap", Ending::kCloseAtALoopWrap, {1, 3}, true, 3},
        EndingCase{"EngineDestroyedWithoutClose", Ending::kEngineDestroyedWithoutClose, {3, 3, 3}, false, 2},
        EndingCase{"CloseBeforeTheFinishReachedTheWindow",
                   Ending::kCloseBeforeTheFinishReachedTheWindow,
                   {0, 3},
                   false,
                   2},
        EndingCase{"ReadErrorAfterLinesHoldingButtons",
                   Ending::kReadErrorAfterLinesHoldingButtons,
                   {3, 3},
                   false,
                   2}),
    [](const ::testing::TestParamInfo<EndingCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vellumar::testing
