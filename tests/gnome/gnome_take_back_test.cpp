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

struct UndisturbedReplay {
    const char* name;
    std::chrono::milliseconds interval;
    std::vector<TracePoint> samples;
};

void PrintTo(const UndisturbedReplay& c, std::ostream* out) { *out << c.name; }

class GnomeTakeBackUndisturbed : public GnomeTakeBack,
                                 public ::testing::WithParamInterface<UndisturbedReplay> {};

TEST_P(GnomeTakeBackUndisturbed, AReplayNobodyTouchesRunsToItsEnd) {
    const UndisturbedReplay& replay = GetParam();
    const ReplayOutcome outcome = PlayAsReplayer(*desktop_, replay.samples, replay.interval);
    EXPECT_EQ(outcome.end, ReplayEnd::Completed) << outcome.failure;
    EXPECT_EQ(outcome.played, replay.samples.size());
    const Pixel last = PixelOf(replay.samples.back());
    ExpectSeen({"motion", "", Pixel{std::clamp(last.x, 0, 1023), std::clamp(last.y, 0, 767)}}, 0);
    ExpectBothUp();
}

INSTANTIATE_TEST_SUITE_P(
    Replays, GnomeTakeBackUndisturbed,
    ::testing::Values(
        UndisturbedReplay{"Fastest", 5ms, PathSamples({10, 10}, {1000, 700}, 200, {0, 0, 1, 1, 3, 3, 2, 0})},
        UndisturbedReplay{"Usual", 20ms, PathSamples({1000, 10}, {10, 700}, 60, {0, 1, 1, 1, 0, 2, 2, 0})},
        UndisturbedReplay{"Slowest", 100ms, PathSamples({500, 10}, {510, 700}, 12, {0, 1})},
        UndisturbedReplay{"StandingStill", 20ms, PathSamples({321, 123}, {321, 123}, 40, {0, 0, 1, 0})},
        UndisturbedReplay{"AlongTheEdges", 20ms, PathSamples({-50, -50}, {1100, 900}, 40, {0})}),
    [](const ::testing::TestParamInfo<UndisturbedReplay>& info) { return std::string(info.param.name); });

TEST_F(GnomeTakeBack, TakingTheMouseBackStopsTheReplayWithBothButtonsReleased) {
    const std::vector<TracePoint> samples = PathSamples({100, 100}, {600, 400}, 100, {1, 1, 3, 3});
    constexpr std::uint32_t kHandTick = 25;
    const ReplayOutcome outcome = PlayAsReplayer(*desktop_, samples, 20ms, [&](std::uint32_t played) {
        if (played == kHandTick) HandMovesAwayFrom(PixelOf(samples[played - 1]));
    });
    EXPECT_EQ(outcome.end, ReplayEnd::TakenBack) << outcome.failure;
    EXPECT_GE(outcome.played, kHandTick);
    EXPECT_LT(outcome.played, samples.size());
    std::printf("[ figures  ] taken back at tick %u, replay stopped at tick %u (20 ms ticks)\n", kHandTick,
                outcome.played);
    // Both were held from the third sample on, and are let go.
    EXPECT_TRUE(window_->Await({"press", "right", PixelOf(samples[2])}, 3s));
    ExpectBothUp();
}

TEST_F(GnomeTakeBack, AReplayStartedRightAfterTheHandMovedIsNotStopped) {
    for (int step = 0; step < 10; ++step) {
        HandMovesTo({700 + step * 7, 500 - step * 5});
        std::this_thread::sleep_for(20ms);
    }
    const std::vector<TracePoint> samples = PathSamples({50, 60}, {250, 260}, 50, {0, 1});
    const ReplayOutcome outcome = PlayAsReplayer(*desktop_, samples, 20ms);
    EXPECT_EQ(outcome.end, ReplayEnd::Completed) << outcome.failure;
    EXPECT_EQ(outcome.played, samples.size());
    ExpectBothUp();
}

TEST_F(GnomeTakeBack, AfterAStopTheNextReplayRuns) {
    const std::vector<TracePoint> samples = PathSamples({100, 500}, {900, 500}, 60, {0, 2});
    const ReplayOutcome stopped = PlayAsReplayer(*desktop_, samples, 20ms, [&](std::uint32_t played) {
        if (played == 10) HandMovesAwayFrom({40, 40});
    });
    ASSERT_EQ(stopped.end, ReplayEnd::TakenBack) << stopped.failure;
    hand_thread_.join();
    const ReplayOutcome next = PlayAsReplayer(*desktop_, samples, 20ms);
    EXPECT_EQ(next.end, ReplayEnd::Completed) << next.failure;
    EXPECT_EQ(next.played, samples.size());
    ExpectBothUp();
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
    const std::vector<TracePoint> path = PathSamples({30, 700}, {990, 40}, 90, {0, 1, 1, 3, 2, 0});
    Replayer replayer(*desktop_, timers_);
    replayer.Start(TableOf(path), ReplayParameters{10, 0, 1, true}, ending_);
    const auto end = ending_.Await(10s);
    ASSERT_TRUE(end.has_value()) << "the replay did not end";
    EXPECT_EQ(end->first, ReplayEnd::Completed) << end->second;
    EXPECT_EQ(replayer.Stop(), ReplayEnd::Completed);
    ExpectSeen({"motion", "", PixelOf(path.back())}, 0);
    ExpectBothUp();
}

TEST_F(GnomeEngineReplay, TakingTheMouseBackEndsTheReplayWithBothButtonsUp) {
    const std::vector<TracePoint> path = PathSamples({100, 600}, {900, 100}, 200, {3});
    Replayer replayer(*desktop_, timers_);
    replayer.Start(TableOf(path), ReplayParameters{20, 0, 1, true}, ending_);
    ASSERT_TRUE(Eventually([&] { return ending_.Progress() >= 20; }, 5s));
    HandMovesAwayFrom({500, 300});
    const auto end = ending_.Await(10s);
    ASSERT_TRUE(end.has_value()) << "the replay did not end";
    EXPECT_EQ(end->first, ReplayEnd::TakenBack);
    EXPECT_EQ(end->second, "") << "not a fault";
    EXPECT_LT(ending_.Progress(), path.size());
    EXPECT_EQ(replayer.Stop(), ReplayEnd::TakenBack);
    EXPECT_TRUE(window_->Await({"press", "right", PixelOf(path[0])}, 3s));
    ExpectBothUp();
}

}  // namespace
}  // namespace vellumar::testing
