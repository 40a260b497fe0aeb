// The multimedia timer backend on the real timeSetEvent, run under Wine (or on
// Windows itself): real threads, real periods.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "tests/timer/wait_until.h"
#include "timer/MMTimeru.h"
#include "timer/timer_service.h"

namespace vellumar::testing {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using testing::WaitUntil;

// Blocks for 100 ms, twenty periods of a 5 ms timer, so a tick that outlived its stop would move a
// counter compared before and after the wait.
void GiveALateTickItsChance() { std::this_thread::sleep_for(milliseconds(100)); }

TEST(Win32TimerDevice, ReportsAUsablePeriodRange) {
    const PeriodRange periods = SystemTimerService().SupportedPeriods();
    EXPECT_GE(periods.shortest_ms, 1U);
    EXPECT_LE(periods.shortest_ms, 5U) << "the program's shortest period must be possible";
    EXPECT_GE(periods.longest_ms, 100U) << "the program's longest period must be possible";

    // A timer that was never enabled must already report the minimum of the service beneath it.
    const MMTimer timer;
    EXPECT_EQ(timer.PeriodMin(), static_cast<std::int32_t>(periods.shortest_ms));
}

// What the ticks of one run saw.
struct TickLog {
    std::mutex mutex;
    std::vector<Clock::time_point> stamps;
    std::atomic<int> ticks{0};
    std::atomic<bool> on_caller_thread{false};
    // Set when the log is built, so the log must be built on the thread that enables the timer;
    // Add compares each tick's thread with it.
    std::thread::id caller = std::this_thread::get_id();

    void Add() {
        if (std::this_thread::get_id() == caller) on_caller_thread.store(true);
        const std::lock_guard lock(mutex);
        stamps.push_back(Clock::now());
        // Raised only after the stamp is stored, so a test that reads n here without the lock
        // knows that n stamps exist.
        ++ticks;
    }
};

class PeriodTest : public ::testing::TestWithParam<int> {};

// The program's periods run from 5 to 100 ms. The bounds leave room for a
// loaded test machine; a timer running at its resolution (10 ms) instead of
// its interval, or at twice the period, falls outside them.
TEST_P(PeriodTest, TicksArriveOnAnotherThreadAtAboutThePeriod) {
    const int period = GetParam();
    // About a second of ticks, but at least 20: a period of 5 gives 200, 20 gives 50, and 100
    // gives 20 rather than 10.
    const int wanted = std::max(20, 1000 / period);
    // Declared before the timer and so destroyed after it. The callback holds a reference to the
    // log, and a failed ASSERT leaves the test with the timer still enabled.
    TickLog log;
    MMTimer timer;
    timer.SetInterval(period);
    timer.SetResolution(10);
    timer.SetOnTimer([&log](MMTimer&) { log.Add(); });

    timer.SetEnabled(true);
    ASSERT_FALSE(timer.StartFailed());
    // One tick more than wanted, because n gaps need n + 1 stamps.
    ASSERT_TRUE(WaitUntil([&log, wanted] { return log.ticks.load() >= wanted + 1; }));
    timer.SetEnabled(false);

    EXPECT_FALSE(log.on_caller_thread.load());
    const std::lock_guard lock(log.mutex);
    std::vector<double> gaps;
    for (std::size_t i = 1; i < log.stamps.size(); ++i) {
        gaps.push_back(std::chrono::duration<double, std::milli>(log.stamps[i] - log.stamps[i - 1]).count());
    }
    double sum = 0;
    for (const double gap : gaps) sum += gap;
    // The gaps add up to last stamp minus first, so a late tick followed by an early one cancels
    // out. Only this mean is bounded; the shortest and longest gaps are just printed, since one
    // stall could spoil them.
    const double mean = sum / static_cast<double>(gaps.size());
    const auto [shortest, longest] = std::minmax_element(gaps.begin(), gaps.end());
    std::printf("period %d ms: %zu gaps, mean %.2f ms, shortest %.2f ms, longest %.2f ms\n", period,
                gaps.size(), mean, *shortest, *longest);
    // For a period of 20 the mean must lie between 16 and 25 ms, for 5 between 4 and 6.25 ms.
    EXPECT_GT(mean, period * 0.8);
    EXPECT_LT(mean, period * 1.25);
}

INSTANTIATE_TEST_SUITE_P(ProgramRange, PeriodTest, ::testing::Values(5, 20, 100));

// A tick that takes a while, so the stop often meets one in flight.
class StopTest : public ::testing::TestWithParam<int> {};

TEST_P(StopTest, NoTickRunsOrFollowsOnceDisableReturns) {
    // Each round uses a new timer, so the stop falls at ten different moments of a tick.
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        std::atomic<int> ticks{0};
        std::atomic<bool> in_tick{false};
        MMTimer timer;
        timer.SetInterval(GetParam());
        timer.SetOnTimer([&](MMTimer&) {
            in_tick.store(true);
            std::this_thread::sleep_for(milliseconds(2));
            ++ticks;
            in_tick.store(false);
        });
        timer.SetEnabled(true);
        // Waits for a moment when a callback is inside its 2 ms sleep, so that the stop below has
        // something to wait for.
        ASSERT_TRUE(WaitUntil([&] { return ticks.load() >= 2 && in_tick.load(); }));

        timer.SetEnabled(false);

        // Disabling must have waited for the running callback. The callback counts before it
        // clears in_tick, so the count read next already includes that last tick.
        EXPECT_FALSE(in_tick.load());
        const int stopped_at = ticks.load();
        GiveALateTickItsChance();
        EXPECT_EQ(ticks.load(), stopped_at);
    }
}

INSTANTIATE_TEST_SUITE_P(Periods, StopTest, ::testing::Values(5, 20));

TEST(Win32TimerStop, StopFromInsideTheTickReturnsAtOnceAndEndsTheTicks) {
    std::atomic<int> ticks{0};
    std::atomic<bool> returned_inside{false};
    MMTimer timer;
    timer.SetInterval(5);
    timer.SetOnTimer([&](MMTimer& sender) {
        // The increment gives each tick its own number, so just one tick takes this branch. A stop
        // that waited for the running callback would here wait for itself, and returned_inside
        // would never be set.
        if (++ticks == 3) {
            sender.SetEnabled(false);
            returned_inside.store(true);
        }
    });
    timer.SetEnabled(true);
    ASSERT_TRUE(WaitUntil([&] { return returned_inside.load(); }));
    GiveALateTickItsChance();
    EXPECT_EQ(ticks.load(), 3);
    EXPECT_FALSE(timer.Enabled());
}

TEST(Win32TimerStop, DestroyingARunningTimerEndsItsTicks) {
    // Shared with the callback by value, so the counter stays valid even for a tick that came
    // after the timer's destruction.
    auto ticks = std::make_shared<std::atomic<int>>(0);
    {
        MMTimer timer;
        timer.SetInterval(5);
        timer.SetOnTimer([ticks](MMTimer&) { ++*ticks; });
        timer.SetEnabled(true);
        ASSERT_TRUE(WaitUntil([&] { return ticks->load() >= 2; }));
    }
    const int destroyed_at = ticks->load();
    GiveALateTickItsChance();
    EXPECT_EQ(ticks->load(), destroyed_at);
}

TEST(Win32TimerStop, IntervalChangeWhileRunningRestartsAtTheNewPeriod) {
    TickLog log;
    MMTimer timer;
    timer.SetInterval(100);
    timer.SetOnTimer([&log](MMTimer&) { log.Add(); });
    timer.SetEnabled(true);
    ASSERT_TRUE(WaitUntil([&log] { return log.ticks.load() >= 1; }));
    timer.SetInterval(5);
    const auto restarted = Clock::now();
    // Read after the interval change, so the ten ticks awaited all come later; at 5 ms they need
    // about 50 ms.
    const int before = log.ticks.load();
    ASSERT_TRUE(WaitUntil([&] { return log.ticks.load() >= before + 10; }));
    timer.SetEnabled(false);
    // Ten ticks of 100 ms would take a second.
    EXPECT_LT(Clock::now() - restarted, milliseconds(500));
}

TEST(Win32TimerService, KillsOnlyALiveTimerOnce) {
    TimerService& service = SystemTimerService();
    // Static, so the lambda can reach it without a capture.
    static std::atomic<int> calls{0};
    const std::uint32_t id = service.StartTimer(
        5, 10, [](std::uint32_t, void*) { ++calls; }, nullptr);
    ASSERT_NE(id, 0U);
    ASSERT_TRUE(WaitUntil([] { return calls.load() >= 1; }));
    EXPECT_TRUE(service.StopTimer(id));
    // An id is good for one stop: the second attempt must report false, as must an id this test
    // never received.
    EXPECT_FALSE(service.StopTimer(id));
    EXPECT_FALSE(service.StopTimer(id + 1000));
}

}  // namespace
}  // namespace vellumar::testing
