#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "timer/timer_service.h"

namespace vellumar::testing {

// A timer service that never ticks by itself: it records every call, and the
// test fires ticks and makes starts or kills fail. Single-threaded.
class FakeTimerService final : public TimerService {
public:
    struct Start {
        std::uint32_t interval_ms;
        std::uint32_t resolution_ms;
    };

    explicit FakeTimerService(PeriodRange periods) : periods_(periods) {}

    PeriodRange SupportedPeriods() override;
    std::uint32_t StartTimer(std::uint32_t interval_ms, std::uint32_t resolution_ms, TimerCallback callback,
                             void* user_data) override;
    bool StopTimer(std::uint32_t timer_id) override;

    // Calls the callback of a running timer, as its service thread would.
    void Tick(std::uint32_t timer_id);
    bool IsRunning(std::uint32_t timer_id) const;
    std::size_t RunningCount() const;
    // Id of the timer started last; 0 before any start succeeded.
    std::uint32_t LastId() const;

    int period_queries = 0;
    std::vector<Start> starts;
    std::vector<std::uint32_t> kill_calls;
    bool fail_starts = false;
    int kill_failures_left = 0;

private:
    struct Running {
        TimerCallback callback;
        void* user_data;
    };

    PeriodRange periods_;
    std::map<std::uint32_t, Running> running_;
    std::uint32_t last_id_ = 0;
};

}  // namespace vellumar::testing
