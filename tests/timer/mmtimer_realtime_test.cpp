/*
 * Runs the timer on real threads and the real clock, to check what a single-threaded fake cannot
 * show: ticks come from another thread, and a stop or a destruction waits for a tick in progress.
 * Handlers run beside the test body, so the counters and flags they share with it are atomic. The
 * tests wait for a condition through WaitUntil and then act; where no further tick may come, they
 * sleep briefly and compare the counter again.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "tests/timer/wait_until.h"
#include "timer/MMTimeru.h"
#include "timer/posix/posix_timer_service.h"

namespace vellumar::testing {
namespace {

using std::chrono::milliseconds;
using testing::WaitUntil;

// Thirty periods of a 1 ms timer, so a tick that wrongly follows a stop would show in the counter.
void GiveALateTickItsChance() { std::this_thread::sleep_for(milliseconds(30)); }

class MMTimerRealTimeTest : public ::testing::Test {
protected:
    // Declared before the timer built on it, so it is destroyed after that timer.
    PosixTimerService service;
    std::unique_ptr<MMTimer> timer = std::make_unique<MMTimer>(service);
    std::atomic<int> ticks{0};
};

TEST_F(MMTimerRealTimeTest, TicksArriveOnAnotherThread) {
    const std::thread::id test_thread = std::this_thread::get_id();
    std::atomic<bool> on_test_thread{false};
    timer->SetInterval(1);
    timer->SetOnTimer([&](MMTimer&) {
        // Each tick overwrites the flag, so the final check speaks for the last one.
        on_test_thread.store(std::this_thread::get_id() == test_thread);
        ++ticks;
    });
    timer->SetEnabled(true);
    ASSERT_TRUE(WaitUntil([this] { return ticks.load() >= 3; }));
    timer->SetEnabled(false);
    EXPECT_FALSE(on_test_thread.load());
}

class StopTest : public MMTimerRealTimeTest, public ::testing::WithParamInterface<int> {};

TEST_P(StopTest, NoTickRunsOrFollowsOnceDisableReturns) {
    std::atomic<bool> in_tick{false};
    timer->SetInterval(GetParam());
    timer->SetOnTimer([&](MMTimer&) {
        in_tick.store(true);
        // Holds the tick open so that the disable below is likely to land inside it.
        std::this_thread::sleep_for(milliseconds(1));
        ++ticks;
        in_tick.store(false);
    });
    timer->SetEnabled(true);
    ASSERT_TRUE(WaitUntil([&] { return ticks.load() >= 2 || in_tick.load(); }));

    timer->SetEnabled(false);

    // The handler clears the flag as its last act, so false here means that the disable did not
    // return in the middle of a tick.
    EXPECT_FALSE(in_tick.load());
    const int stopped_at = ticks.load();
    GiveALateTickItsChance();
    EXPECT_EQ(ticks.load(), stopped_at);
}

INSTANTIATE_TEST_SUITE_P(Periods, StopTest, ::testing::Values(1, 100));

TEST_F(MMTimerRealTimeTest, StopFromInsideTheTickThenRestartFromOutside) {
    std::atomic<bool> returned_inside{false};
    timer->SetInterval(1);
    timer->SetOnTimer([&](MMTimer& sender) {
        // Only the third tick stops the timer. After the restart the count goes on from 3, so
        // later ticks no longer match and the timer keeps running.
        if (++ticks == 3) {
            sender.SetEnabled(false);
            // Reached only if the stop returns inside the tick instead of waiting for that same
            // tick to end.
            returned_inside.store(true);
        }
    });
    timer->SetEnabled(true);
    ASSERT_TRUE(WaitUntil([&] { return returned_inside.load(); }));
    EXPECT_FALSE(timer->Enabled());

    // Enabled again while the stopped tick's thread may still be finishing.
    timer->SetEnabled(true);
    // The count stood at 3, so reaching 5 takes two ticks of the restarted timer.
    ASSERT_TRUE(WaitUntil([this] { return ticks.load() >= 5; }));
    timer->SetEnabled(false);
    const int stopped_at = ticks.load();
    GiveALateTickItsChance();
    EXPECT_EQ(ticks.load(), stopped_at);
}

TEST_F(MMTimerRealTimeTest, NoTickFollowsAStopFromInsideTheTick) {
    timer->SetInterval(1);
    timer->SetOnTimer([this](MMTimer& sender) {
        if (++ticks == 3) {
            sender.SetEnabled(false);
        }
    });
    timer->SetEnabled(true);
    ASSERT_TRUE(WaitUntil([this] { return ticks.load() >= 3; }));
    GiveALateTickItsChance();
    EXPECT_EQ(ticks.load(), 3);
}

// The window thread finishing with a timer whose tick has just stopped it: the
// call must not return while that tick still runs.
enum class Finish { Disable, Destroy };

void PrintTo(Finish finish, std::ostream* out) {
    *out << (finish == Finish::Disable ? "Disable" : "Destroy");
}

class FinishAfterInsideStopTest : public MMTimerRealTimeTest, public ::testing::WithParamInterface<Finish> {};

TEST_P(FinishAfterInsideStopTest, WaitsForTheTickThatStoppedItself) {
    // The outcome depends on how two threads interleave, so one round would prove little.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        // The handler shares ownership of both flags, so they live as long as either the handler
        // or this round needs them.
        auto tick_stopped = std::make_shared<std::atomic<bool>>(false);
        auto tick_done = std::make_shared<std::atomic<bool>>(false);
        timer = std::make_unique<MMTimer>(service);
        timer->SetInterval(1);
        timer->SetOnTimer([tick_stopped, tick_done](MMTimer& sender) {
            // A tick that came after the stop would leave here, so only the tick that stopped the
            // timer can set tick_done.
            if (tick_stopped->load()) {
                return;
            }
            sender.SetEnabled(false);
            tick_stopped->store(true);
            // Gives the test body time to disable or destroy the timer while this tick, already
            // stopped, still runs.
            std::this_thread::sleep_for(milliseconds(2));
            tick_done->store(true);
        });
        timer->SetEnabled(true);
        ASSERT_TRUE(WaitUntil([&] { return tick_stopped->load(); }));

        if (GetParam() == Finish::Disable) {
            // Enabled is already false, so this write changes nothing, yet it must still wait for
            // the tick.
            timer->SetEnabled(false);
        } else {
            timer.reset();
        }

        EXPECT_TRUE(tick_done->load());
    }
}

INSTANTIATE_TEST_SUITE_P(WindowThread, FinishAfterInsideStopTest,
                         ::testing::Values(Finish::Disable, Finish::Destroy));

TEST_F(MMTimerRealTimeTest, RestartFromInsideTheTickKeepsTicking) {
    timer->SetInterval(1);
    timer->SetOnTimer([this](MMTimer& sender) {
        if (++ticks == 2) {
            // Writing the interval of a running timer restarts it, here from within its own tick.
            // The count is then 2, so reaching 6 takes four ticks of the new timer.
            sender.SetInterval(2);
        }
    });
    timer->SetEnabled(true);
    ASSERT_TRUE(WaitUntil([this] { return ticks.load() >= 6; }));
    EXPECT_EQ(timer->Interval(), 2);
    EXPECT_TRUE(timer->Enabled());
    timer->SetEnabled(false);
}

TEST_F(MMTimerRealTimeTest, HandlerReplacedWhileRunningIsNotCalledBeforeARestart) {
    std::atomic<int> replaced_ticks{0};
    timer->SetInterval(1);
    timer->SetOnTimer([this](MMTimer&) { ++ticks; });
    timer->SetEnabled(true);
    for (int i = 0; i < 50; ++i) {
        // Fifty replacements, at least 200 us apart, spread over 10 ms or more and so overlap with
        // ticks of the 1 ms timer.
        timer->SetOnTimer([&replaced_ticks](MMTimer&) { ++replaced_ticks; });
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_TRUE(WaitUntil([this] { return ticks.load() >= 3; }));
    EXPECT_EQ(replaced_ticks.load(), 0);

    // The write restarts the timer, and the new start picks up the replacement handler.
    timer->SetInterval(2);
    ASSERT_TRUE(WaitUntil([&] { return replaced_ticks.load() >= 2; }));
    timer->SetEnabled(false);
}

TEST(MMTimerSystemService, RunsOnThePlatformService) {
    MMTimer timer;
    std::atomic<int> ticks{0};
    EXPECT_EQ(timer.PeriodMin(), 1);
    EXPECT_EQ(timer.PeriodMax(), 1'000'000);
    timer.SetInterval(1);
    timer.SetOnTimer([&ticks](MMTimer&) { ++ticks; });
    timer.SetEnabled(true);
    EXPECT_FALSE(timer.StartFailed());
    ASSERT_TRUE(WaitUntil([&ticks] { return ticks.load() >= 2; }));
}

}  // namespace
}  // namespace vellumar::testing
