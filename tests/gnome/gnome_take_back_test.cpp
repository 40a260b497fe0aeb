/*
 * Checks the safety stop: a replay ends with both buttons up when something else moves the
 * pointer, and runs to its end when nothing does. A second GNOME session plays the hand, if need
 * be on a thread of its own while the replay runs. The first cases drive the desktop through
 * PlayAsReplayer and see the backend's failure text; the last ones use the engine's Replayer with
 * a real timer, which reports its end through callbacks that ReplayEnding hands over to the test's
 * thread.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/replayer.h"
#include "tests/gnome/eventually.h"
#include "tests/gnome/gnome_fixture.h"
#include "tests/gnome/replay_loop.h"
#include "timer/posix/posix_timer_service.h"

namespace vellumar::testing {
namespace {

using namespace std::chrono_literals;

const std::string kTakenBack = "The pointer was moved by hand.";

// A second remote-desktop session moves the one pointer of the seat, as the
// person's mouse would.
class GnomeTakeBack : public GnomeDesktopTest {
protected:
    void SetUp() override {
        GnomeDesktopTest::SetUp();
        std::string why_not;
        hand_ = GnomeDesktop::Open(why_not);
        ASSERT_NE(hand_, nullptr) << why_not;
    }
    // The hand's own session sees the replay move the pointer too, and its
    // safety stop refuses the hand's next motion once; a person's mouse has
    // no such stop, and the motions after it go through.
    void HandMovesTo(Pixel to) { static_cast<void>(hand_->Inject(PointerEvent{to})); }

    // A person's mouse moves for a while once grabbed: a motion every 8 ms
    // for a fifth of a second, on a thread of its own beside the replay.
    void HandMovesAwayFrom(Pixel start) {
        // The thread uses hand_ through this, so it must be joined before hand_ is reset or the
        // fixture goes away.
        hand_thread_ = std::thread([this, start] {
            // The first step is already 3,2 away from the start, and the last ends 75,50 away
            // after about 200 ms.
            for (int step = 1; step <= 25; ++step) {
                HandMovesTo({start.x + 3 * step, start.y + 2 * step});
                std::this_thread::sleep_for(8ms);
            }
        });
    }

    void ExpectBothUp() {
        EXPECT_TRUE(Eventually([&] { return !window_->Held("left") && !window_->Held("right"); }, 3s))
            << "a button is still held";
    }

    void TearDown() override {
        // Joined first because the thread still injects through hand_, and because destroying a
        // joinable std::thread ends the program. The hand's session is closed before the base
        // class waits for the buttons to come up.
        if (hand_thread_.joinable()) hand_thread_.join();
        hand_.reset();
        GnomeDesktopTest::TearDown();
    }

    std::unique_ptr<GnomeDesktop> hand_;
    std::thread hand_thread_;
};

// A replay to play with no hand in it. events must not be empty and the last one must carry a
// move, since the test reads its target.
struct UndisturbedReplay {
    const char* name;
    std::chrono::milliseconds interval;
    std::vector<PointerEvent> events;
};

void PrintTo(const UndisturbedReplay& c, std::ostream* out) { *out << c.name; }

class GnomeTakeBackUndisturbed : public GnomeTakeBack,
                                 public ::testing::WithParamInterface<UndisturbedReplay> {};

TEST_P(GnomeTakeBackUndisturbed, AReplayNobodyTouchesRunsToItsEnd) {
    const UndisturbedReplay& replay = GetParam();
    const ReplayOutcome outcome = PlayAsReplayer(*desktop_, replay.events, replay.interval);
    EXPECT_EQ(outcome.failure, "");
    EXPECT_EQ(outcome.played, replay.events.size());
    const Pixel last = *replay.events.back().move_to;
    // Targets beyond the screen land on its edge: 1100,900 is expected at 1023,767. The search
    // covers the whole log, as the pointer may have reached its last pixel well before the replay
    // ended.
    ExpectSeen({"motion", "", Pixel{std::clamp(last.x, 0, 1023), std::clamp(last.y, 0, 767)}}, 0);
    ExpectBothUp();
}

// Besides the pace, the cases vary what could be mistaken for a hand: a path that starts and ends
// on one pixel, and one that starts and ends outside the screen, so that targets and landings
// differ.
INSTANTIATE_TEST_SUITE_P(
    Replays, GnomeTakeBackUndisturbed,
    ::testing::Values(
        UndisturbedReplay{"Fastest", 5ms, PathReplay({10, 10}, {1000, 700}, 200, {0, 0, 1, 1, 3, 3, 2, 0})},
        UndisturbedReplay{"Usual", 20ms, PathReplay({1000, 10}, {10, 700}, 60, {0, 1, 1, 1, 0, 2, 2, 0})},
        UndisturbedReplay{"Slowest", 100ms, PathReplay({500, 10}, {510, 700}, 12, {0, 1})},
        UndisturbedReplay{"StandingStill", 20ms, PathReplay({321, 123}, {321, 123}, 40, {0, 0, 1, 0})},
        UndisturbedReplay{"AlongTheEdges", 20ms, PathReplay({-50, -50}, {1100, 900}, 40, {0})}),
    [](const ::testing::TestParamInfo<UndisturbedReplay>& info) { return std::string(info.param.name); });

TEST_F(GnomeTakeBack, TakingTheMouseBackStopsTheReplayWithBothButtonsReleased) {
    const std::vector<PointerEvent> events = PathReplay({100, 100}, {600, 400}, 100, {1, 1, 3, 3});
    constexpr std::size_t kHandTick = 25;
    // The hand starts at the target of the event before this tick, close to where the replay has
    // the pointer, as a grabbed mouse would.
    const ReplayOutcome outcome = PlayAsReplayer(*desktop_, events, 20ms, [&](std::size_t tick) {
        if (tick == kHandTick) HandMovesAwayFrom(*events[tick - 1].move_to);
    });
    EXPECT_EQ(outcome.failure, kTakenBack);
    // The stop cannot come before the hand moves, and it must come before the events run out; the
    // exact tick depends on timing and is only printed.
    EXPECT_GE(outcome.played, kHandTick);
    EXPECT_LT(outcome.played, events.size());
    std::printf("[ figures  ] taken back at tick %zu, replay stopped at tick %zu (20 ms ticks)\n", kHandTick,
                outcome.played);
    // Both were held from the third sample on, and are let go.
    EXPECT_TRUE(window_->Await({"press", "right", *events[2].move_to}, 3s));
    ExpectBothUp();
}

TEST_F(GnomeTakeBack, AReplayStartedRightAfterTheHandMovedIsNotStopped) {
    // Leaves the pointer at 763,455 with the hand's last motion just 20 ms old. The replay then
    // starts far away at 50,60 and must not take those earlier motions for someone taking over.
    for (int step = 0; step < 10; ++step) {
        HandMovesTo({700 + step * 7, 500 - step * 5});
        std::this_thread::sleep_for(20ms);
    }
    const std::vector<PointerEvent> events = PathReplay({50, 60}, {250, 260}, 50, {0, 1});
    const ReplayOutcome outcome = PlayAsReplayer(*desktop_, events, 20ms);
    EXPECT_EQ(outcome.failure, "");
    EXPECT_EQ(outcome.played, events.size());
    ExpectBothUp();
}

TEST_F(GnomeTakeBack, AfterAStopTheNextReplayRuns) {
    const std::vector<PointerEvent> events = PathReplay({100, 500}, {900, 500}, 60, {0, 2});
    const ReplayOutcome stopped = PlayAsReplayer(*desktop_, events, 20ms, [&](std::size_t tick) {
        // The hand moves near 40,40, far from the replay's row at y 500, so its motions cannot
        // pass for the replay's own.
        if (tick == 10) HandMovesAwayFrom({40, 40});
    });
    ASSERT_EQ(stopped.failure, kTakenBack);
    // The hand has to be finished before the next replay starts, or its remaining motions would
    // stop that one too. TearDown then finds nothing left to join.
    hand_thread_.join();
    const ReplayOutcome next = PlayAsReplayer(*desktop_, events, 20ms);
    EXPECT_EQ(next.failure, "");
    EXPECT_EQ(next.played, events.size());
    ExpectBothUp();
}

// What the engine's replayer tells, kept for the test's thread.
class ReplayEnding final : public ReplayEvents {
public:
    // Needs no lock, since the position is a single atomic number that the test's thread polls
    // while the replay runs.
    void Progress(std::uint32_t position) override { progress_ = position; }
    void Finished(ReplayEnd end, const std::string& failure) override {
        // The end and its text are set under one lock, so Await cannot see the one without the
        // other.
        std::lock_guard lock(mutex_);
        end_ = end;
        failure_ = failure;
        finished_.notify_all();
    }

    // How the replay ended, once it has; nothing within the timeout.
    std::optional<std::pair<ReplayEnd, std::string>> Await(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        // The predicate is checked before waiting, so an end reported before Await was called is
        // not missed, and a spurious wakeup does not count as one.
        if (!finished_.wait_for(lock, timeout, [&] { return end_.has_value(); })) return std::nullopt;
        return std::pair{*end_, failure_};
    }
    std::uint32_t Progress() const { return progress_; }

private:
    std::atomic<std::uint32_t> progress_{0};
    std::mutex mutex_;
    std::condition_variable finished_;
    std::optional<ReplayEnd> end_;
    std::string failure_;
};

// Turns a path into the engine's table, going round the codes: with six codes, the seventh event
// gets the first again. Every event must carry a move and codes must not be empty, because the
// index is taken modulo its size.
PlayTable TableOf(const std::vector<PointerEvent>& events, const std::vector<int>& codes) {
    PlayTable table(static_cast<std::uint32_t>(events.size()));
    for (std::size_t index = 0; index < events.size(); ++index) {
        table.Append(
            TracePoint{events[index].move_to->x, events[index].move_to->y, codes[index % codes.size()]});
    }
    return table;
}

// The engine's own replayer on its real timer, over the GNOME desktop.
class GnomeEngineReplay : public GnomeTakeBack {
protected:
    // Each test's Replayer is a local that uses both of these, so as members of the fixture they
    // outlive it.
    PosixTimerService timers_;
    ReplayEnding ending_;
};

TEST_F(GnomeEngineReplay, AnUntouchedReplayPlaysToItsEnd) {
    const std::vector<int> codes{0, 1, 1, 3, 2, 0};
    const std::vector<PointerEvent> path = PathReplay({30, 700}, {990, 40}, 90, codes);
    Replayer replayer(*desktop_, timers_);
    replayer.Start(TableOf(path, codes), ReplayParameters{10, 0, 1, true}, ending_);
    const auto end = ending_.Await(10s);
    ASSERT_TRUE(end.has_value()) << "the replay did not end";
    EXPECT_EQ(end->first, ReplayEnd::Completed) << end->second;
    // Stop after the replay has ended by itself must still report how it ended.
    EXPECT_EQ(replayer.Stop(), ReplayEnd::Completed);
    ExpectSeen({"motion", "", *path.back().move_to}, 0);
    ExpectBothUp();
}

TEST_F(GnomeEngineReplay, TakingTheMouseBackEndsTheReplayWithBothButtonsUp) {
    // One code for the whole path keeps both buttons down from the first sample, so whenever the
    // hand steps in there is something to release.
    const std::vector<int> codes{3};
    const std::vector<PointerEvent> path = PathReplay({100, 600}, {900, 100}, 200, codes);
    Replayer replayer(*desktop_, timers_);
    replayer.Start(TableOf(path, codes), ReplayParameters{20, 0, 1, true}, ending_);
    // Waits until the replay is well under way, so the hand interrupts a running replay and not
    // its start.
    ASSERT_TRUE(Eventually([&] { return ending_.Progress() >= 20; }, 5s));
    HandMovesAwayFrom({500, 300});
    const auto end = ending_.Await(10s);
    ASSERT_TRUE(end.has_value()) << "the replay did not end";
    EXPECT_EQ(end->first, ReplayEnd::TakenBack);
    // The engine tells a taken-back replay by its end value and leaves the text empty, unlike
    // PlayAsReplayer above, which passes on the sentence.
    EXPECT_EQ(end->second, "") << "not a fault";
    EXPECT_LT(ending_.Progress(), path.size());
    EXPECT_EQ(replayer.Stop(), ReplayEnd::TakenBack);
    EXPECT_TRUE(window_->Await({"press", "right", *path[0].move_to}, 3s));
    ExpectBothUp();
}

}  // namespace
}  // namespace vellumar::testing
