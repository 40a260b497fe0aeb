// The window's life: what start-up offers, tasks posted from other threads,
// closing, the focus and the caption key.
#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/captions.h"
#include "tests/wine/window_fixture.h"

namespace vellumar::testing {
namespace {

// One start-up case: how many samples the default pair holds, which tab stops must then be
// enabled, and the status text.
struct StartState {
    const char* name;
    int samples;  // 0: no default pair
    std::set<Part> enabled;
    const char* status;
};

// Lets a failing case show its name instead of the raw bytes of the struct.
void PrintTo(const StartState& state, std::ostream* out) { *out << state.name; }

class StartStateTest : public Win32WindowTest, public ::testing::WithParamInterface<StartState> {};

TEST_P(StartStateTest, EnabledControlsAndStatus) {
    if (GetParam().samples > 0) {
        CreateWithDefaultPair(GetParam().samples);
    } else {
        Create();
    }
    for (const PartLayout& row : kPanelLayout) {
        if (!IsTabStop(row.kind)) continue;
        // Compares both ways: a tab stop in the set must be enabled and one outside it disabled,
        // so a control offered too early fails as well as one missing.
        EXPECT_EQ(::IsWindowEnabled(Child(row.part)) != FALSE, GetParam().enabled.contains(row.part))
            << row.name;
    }
    EXPECT_EQ(StatusText(), GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(Pairs, StartStateTest,
                         ::testing::Values(StartState{"NoPair",
                                                      0,
                                                      {Part::Start, Part::Load, Part::Loop,
                                                       Part::WriteInterval, Part::ReadInterval},
                                                      "No File"},
                                           StartState{"DefaultPair",
                                                      250,
                                                      {Part::Start, Part::Auto, Part::Load, Part::Loop,
                                                       Part::WriteInterval, Part::ReadInterval,
                                                       Part::AutoPosition, Part::Offset_x, Part::Offset_y},
                                                      "Default[default.stp]"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Win32WindowTest, PostedTasksRunOnTheWindowThreadInOrderWhenItPumps) {
    Create();
    std::vector<int> ran;
    std::vector<std::thread::id> threads;
    std::thread poster([&] {
        for (int i = 0; i < 3; ++i) {
            form_->PostToWindowThread([&ran, &threads, i] {
                ran.push_back(i);
                threads.push_back(std::this_thread::get_id());
            });
        }
    });
    // After the join all three tasks are queued, and the tasks touch the vectors only on this
    // thread, so no lock is needed.
    poster.join();
    // Posting only queues. A task that ran at once would have run on the poster's thread and left
    // an entry here.
    EXPECT_TRUE(ran.empty());
    Pump();
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
    for (const auto& thread : threads) EXPECT_EQ(thread, std::this_thread::get_id());
}

TEST_F(Win32WindowTest, TasksStillQueuedWhenTheWindowGoesAreDropped) {
    Create();
    auto ran = std::make_shared<bool>(false);
    form_->PostToWindowThread([ran] { *ran = true; });
    // Destroys the window while its task is still waiting; the pump that follows gives any
    // leftover message the chance to run it.
    form_.reset();
    Pump();
    EXPECT_FALSE(*ran);
    // A count of one shows that the task itself was destroyed, with its copy of the pointer, and
    // not merely left unrun.
    EXPECT_EQ(ran.use_count(), 1);
}

// Answers every box and file dialog the window opens once it has been up for
// a while, from a thread timer that the box's own message loop dispatches,
// and keeps their captions. The wait lets timers the window left running (a
// held scroll bar's repeat) show what they do while a box is open.
TEST_F(Win32WindowTest, ClosingWhileRecordingStopsTheTimer) {
    Create();
    Click(Part::Start);
    // Makes sure there is a running timer to stop; without it the zero after closing would prove
    // nothing.
    ASSERT_EQ(timers_.RunningCount(), 1U);
    ::SendMessageW(form_->Handle(), WM_CLOSE, 0, 0);
    // SendMessageW returns only when the window has handled the close, so these checks need no
    // pump in between.
    EXPECT_FALSE(::IsWindow(form_->Handle()));
    EXPECT_EQ(timers_.RunningCount(), 0U);
}

TEST_F(Win32WindowTest, AControlDisabledWithTheFocusHandsItOn) {
    Create();
    ::SetFocus(Child(Part::Start));
    ASSERT_EQ(::GetFocus(), Child(Part::Start));
    Click(Part::Start);
    // Windows leaves the focus on a control that gets disabled, where keys would go nowhere, so
    // the window has to move it itself.
    HWND focus = ::GetFocus();
    EXPECT_NE(focus, Child(Part::Start));
    // IsWindowEnabled is false for a null handle, so a focus that was simply lost fails here too.
    EXPECT_TRUE(focus == form_->Handle() || ::IsWindowEnabled(focus));
    Click(Part::Stop);
}

TEST_F(Win32WindowTest, TypingALowerCaseZAtTheWindowDrawsACaption) {
    Create();
    // Collects the distinct captions. More than one after thirty keys shows that the key draws
    // anew; a single draw may well repeat the caption already shown.
    std::set<std::string> seen;
    for (int i = 0; i < 30; ++i) {
        ::SendMessageW(form_->Handle(), WM_CHAR, 'z', 0);
        const std::string caption = TextOf(form_->Handle());
        EXPECT_NE(std::find(kCaptions.begin(), kCaptions.end(), caption), kCaptions.end()) << caption;
        seen.insert(caption);
    }
    EXPECT_GT(seen.size(), 1U);

    // Other characters, the capital Z among them, must leave the last drawn caption alone.
    const std::string before = TextOf(form_->Handle());
    for (wchar_t other : {L'Z', L'a', L'1', L' '}) ::SendMessageW(form_->Handle(), WM_CHAR, other, 0);
    EXPECT_EQ(TextOf(form_->Handle()), before);
}

}  // namespace
}  // namespace vellumar::testing
