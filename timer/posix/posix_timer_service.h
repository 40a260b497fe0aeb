#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "timer/posix/periodic_thread.h"
#include "timer/timer_service.h"

namespace vellumar {

// The timer service on Linux: one thread per running timer (see PeriodicThread).
// The requested resolution is not needed: every timer runs with the finest one.
class PosixTimerService final : public TimerService {
public:
    // 1 ms is the shortest period the interface can express; 1,000,000 ms is what
    // the Windows multimedia timer reports, so callers meet the same limits on
    // both systems. A timerfd would hold far longer periods.
    static constexpr PeriodRange kPeriods{1, 1'000'000};

    PosixTimerService() = default;
    // Kills the timers still running and joins every thread.
    ~PosixTimerService() override;
    PosixTimerService(const PosixTimerService&) = delete;
    PosixTimerService& operator=(const PosixTimerService&) = delete;

    PeriodRange SupportedPeriods() override;
    std::uint32_t StartTimer(std::uint32_t interval_ms, std::uint32_t resolution_ms, TimerCallback callback,
                             void* user_data) override;
    bool StopTimer(std::uint32_t timer_id) override;
    std::string TickThreadScheduling(std::uint32_t timer_id) override;

    // Joins the threads of timers killed from inside their own callback that
    // have returned since, and tells how many timer threads remain: the running
    // ones and those still finishing such a callback. Starting and killing do the
    // same joining, so threads do not pile up.
    std::size_t JoinFinishedThreads();

private:
    using Threads = std::vector<std::unique_ptr<PeriodicThread>>;

    Threads TakeFinishedLocked();

    std::mutex mutex_;
    std::unordered_map<std::uint32_t, std::unique_ptr<PeriodicThread>> running_;
    // Killed from inside their own callback, which had to return before they
    // could be joined.
    Threads unwinding_;
    std::uint32_t last_id_ = 0;
};

}  // namespace vellumar
