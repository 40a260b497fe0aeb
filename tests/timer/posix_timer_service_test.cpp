/*
 * Checks the timer service on real threads: callbacks come on a thread other than the caller's,
 * StopTimer waits for a callback in progress unless called from inside it, and the threads of
 * ended timers get joined. A Probe passed as user data records what its callback saw, and can be
 * told to work, overrun or stop its own timer on a given call. Its plain settings are written
 * before StartTimer, while its atomics may be read as ticks arrive. The call count is stored last,
 * so a test that waits on it finds the rest of that call's record complete.
 */
#include "timer/posix/posix_timer_service.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <set>
#include <thread>
#include <vector>

#include "tests/timer/wait_until.h"

namespace vellumar::testing {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using testing::WaitUntil;

// What a callback saw, plus what it is told to do on a given call.
struct Probe {
    static constexpr std::size_t kStamps = 16;

    // Static because the service takes a plain function; the probe comes back through user_data.
    static void OnTick(std::uint32_t timer_id, void* user_data) {
        auto& probe = *static_cast<Probe*>(user_data);
        probe.in_callback.store(true);
        // Calls are numbered from 1, and the count itself is raised only at the end, so it tells
        // finished callbacks.
        const int call = probe.calls.load() + 1;
        // There is room for 16 stamps; later calls go unstamped instead of writing past the array.
        if (call <= static_cast<int>(kStamps)) {
            probe.stamps[call - 1] = Clock::now();
        }
        probe.seen_id.store(timer_id);
        probe.on_test_thread.store(std::this_thread::get_id() == probe.test_thread);
        if (call == probe.overrun_on_call) {
            std::this_thread::sleep_for(probe.overrun);
        }
        std::this_thread::sleep_for(probe.work);
        if (call == probe.kill_on_call) {
            probe.stopped_from_inside.store(probe.service->StopTimer(timer_id));
        }
        probe.in_callback.store(false);
        // The last access to the probe. Storing the count after the stamp makes the stamp visible
        // to a test that has seen the count.
        probe.calls.store(call);
    }

    PosixTimerService* service = nullptr;
    // Taken on the thread that builds the probe.
    std::thread::id test_thread = std::this_thread::get_id();
    int kill_on_call = 0;
    int overrun_on_call = 0;
    milliseconds overrun{0};
    std::chrono::microseconds work{0};

    std::atomic<int> calls{0};
    std::atomic<bool> in_callback{false};
    std::atomic<std::uint32_t> seen_id{0};
    // Starts as true, so the check for false passes only if a callback really wrote it.
    std::atomic<bool> on_test_thread{true};
    std::atomic<bool> stopped_from_inside{false};
    std::array<Clock::time_point, kStamps> stamps{};
};

// Long enough for a tick that should not come to show up.
void GiveALateTickItsChance() { std::this_thread::sleep_for(milliseconds(30)); }

class PosixTimerServiceTest : public ::testing::Test {
protected:
    PosixTimerService service;
    // Needs the address of the service, which is therefore declared first.
    Probe probe{&service};
};

TEST_F(PosixTimerServiceTest, ReportsItsPeriodLimits) {
    const PeriodRange periods = service.SupportedPeriods();
    EXPECT_EQ(periods.shortest_ms, 1U);
    EXPECT_EQ(periods.longest_ms, 1'000'000U);
}

TEST_F(PosixTimerServiceTest, RefusesWhatItCannotRun) {
    struct Refused {
        std::uint32_t interval_ms;
        TimerCallback callback;
    };
    // 0 and 1,000,001 lie just outside the range of 1 to 1,000,000; the third request has a valid
    // interval but no callback.
    for (const Refused& request :
         {Refused{0, &Probe::OnTick}, Refused{1'000'001, &Probe::OnTick}, Refused{5, nullptr}}) {
        SCOPED_TRACE(request.interval_ms);
        EXPECT_EQ(service.StartTimer(request.interval_ms, 1, request.callback, &probe), 0U);
    }
    EXPECT_EQ(service.JoinFinishedThreads(), 0U);
}

TEST_F(PosixTimerServiceTest, GivesEachTimerItsOwnNonzeroId) {
    std::set<std::uint32_t> ids;
    for (int i = 0; i < 8; ++i) {
        // A period of 1,000,000 ms is over 16 minutes, so no tick is due while the ids are
        // compared.
        const std::uint32_t id = service.StartTimer(1'000'000, 1, &Probe::OnTick, &probe);
        EXPECT_NE(id, 0U);
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 8U);
    for (const std::uint32_t id : ids) {
        EXPECT_TRUE(service.StopTimer(id));
        // Once stopped, the id is no longer known and a second stop reports false.
        EXPECT_FALSE(service.StopTimer(id));
    }
    EXPECT_EQ(service.JoinFinishedThreads(), 0U);
}

TEST_F(PosixTimerServiceTest, CallsBackOnItsOwnThreadWithTheIdAndUserData) {
    const std::uint32_t id = service.StartTimer(1, 1, &Probe::OnTick, &probe);
    ASSERT_NE(id, 0U);
    ASSERT_TRUE(WaitUntil([this] { return probe.calls.load() >= 3; }));
    EXPECT_TRUE(service.StopTimer(id));
    EXPECT_EQ(probe.seen_id.load(), id);
    EXPECT_FALSE(probe.on_test_thread.load());
}

TEST_F(PosixTimerServiceTest, KillWaitsForTheCallbackInFlightAndNoneFollows) {
    // Makes each callback last at least 5 ms, so the stop below is likely to arrive during one.
    probe.work = milliseconds(5);
    const std::uint32_t id = service.StartTimer(1, 1, &Probe::OnTick, &probe);
    ASSERT_NE(id, 0U);
    ASSERT_TRUE(WaitUntil([this] { return probe.in_callback.load(); }));

    EXPECT_TRUE(service.StopTimer(id));

    EXPECT_FALSE(probe.in_callback.load());
    const int calls = probe.calls.load();
    GiveALateTickItsChance();
    EXPECT_EQ(probe.calls.load(), calls);
}

TEST_F(PosixTimerServiceTest, KillFromInsideItsCallbackReturnsAtOnceAndEndsTheTimer) {
    probe.kill_on_call = 3;
    const std::uint32_t id = service.StartTimer(1, 1, &Probe::OnTick, &probe);
    ASSERT_NE(id, 0U);
    // The count reaches 3 only when the third callback ends, which a stop waiting for its own
    // callback would prevent.
    ASSERT_TRUE(WaitUntil([this] { return probe.calls.load() >= 3; }));

    EXPECT_TRUE(probe.stopped_from_inside.load());
    GiveALateTickItsChance();
    EXPECT_EQ(probe.calls.load(), 3);
    EXPECT_FALSE(service.StopTimer(id));
}

TEST_F(PosixTimerServiceTest, ThreadsOfTimersKilledFromInsideAreJoined) {
    for (int cycle = 0; cycle < 50; ++cycle) {
        Probe once{&service};
        once.kill_on_call = 1;
        ASSERT_NE(service.StartTimer(1, 1, &Probe::OnTick, &once), 0U);
        ASSERT_TRUE(WaitUntil([&once] { return once.calls.load() == 1; }));
        // The thread may still be returning from the callback; it reads nothing
        // of the probe any more, so the probe may go.
    }
    // A thread stopped from inside ends in its own time, so this has to be polled; after a stop
    // from outside the other tests expect 0 at once.
    EXPECT_TRUE(WaitUntil([this] { return service.JoinFinishedThreads() == 0; }));
}

TEST_F(PosixTimerServiceTest, OverrunIsNotFollowedByABurstOfCatchUpCalls) {
    constexpr milliseconds kPeriod{5};
    probe.overrun_on_call = 1;
    // The first call sleeps for 50 ms, ten periods, and so misses about ten deadlines.
    probe.overrun = 10 * kPeriod;
    // Six calls are needed because the check compares stamps[5], the sixth call, with stamps[2],
    // the third.
    probe.kill_on_call = 6;
    ASSERT_NE(service.StartTimer(kPeriod.count(), 1, &Probe::OnTick, &probe), 0U);
    ASSERT_TRUE(WaitUntil([this] { return probe.calls.load() >= 6; }));

    // Each call after the one catching up with the missed deadlines waits for a
    // deadline after the previous call, so three of them span more than a
    // period however loaded the machine is; a burst would span microseconds.
    EXPECT_GT(probe.stamps[5] - probe.stamps[2], kPeriod);
}

TEST_F(PosixTimerServiceTest, StartsAndKillsFromManyThreadsAtOnce) {
    std::vector<std::thread> workers;
    std::atomic<int> failures{0};
    for (int worker = 0; worker < 4; ++worker) {
        workers.emplace_back([this, &failures] {
            // One probe for each worker, reused in every cycle: a stop from outside waits for the
            // callback, so two timers do not write to it at once.
            Probe own{&service};
            for (int cycle = 0; cycle < 25; ++cycle) {
                const std::uint32_t id = service.StartTimer(1, 1, &Probe::OnTick, &own);
                // One and a half periods, so a stop can come close to a tick.
                std::this_thread::sleep_for(std::chrono::microseconds(1500));
                if (id == 0 || !service.StopTimer(id)) {
                    ++failures;
                }
            }
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(service.JoinFinishedThreads(), 0U);
}

}  // namespace
}  // namespace vellumar::testing
