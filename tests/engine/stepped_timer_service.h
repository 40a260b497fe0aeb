#pragma once

#include <cstdint>
#include <map>

#include "timer/timer_service.h"

namespace vellumar::testing {

// Timers that tick only when the test says so, on the test's own thread.
class SteppedTimerService final : public TimerService {
public:
    PeriodRange SupportedPeriods() override { return {1, 1'000'000}; }

    std::uint32_t StartTimer(std::uint32_t interval_ms, std::uint32_t, TimerCallback callback,
                             void* user_data) override {
        if (refuse_starts_) return 0;
        const std::uint32_t id = next_id_++;
        running_[id] = {interval_ms, callback, user_data};
        return id;
    }

    bool StopTimer(std::uint32_t timer_id) override { return running_.erase(timer_id) == 1; }

    // Ticks every running timer once, as the service's thread would. Returns
    // how many ticked.
    int TickAll() {
        int ticked = 0;
        const auto snapshot = running_;
        for (const auto& [id, timer] : snapshot) {
            if (!running_.contains(id)) continue;
            timer.callback(id, timer.user_data);
            ++ticked;
        }
        return ticked;
    }

    std::size_t RunningCount() const { return running_.size(); }
    std::uint32_t IntervalOfOnlyTimer() const {
        return running_.empty() ? 0 : running_.begin()->second.interval;
    }
    void RefuseStarts(bool refuse) { refuse_starts_ = refuse; }

private:
    struct Running {
        std::uint32_t interval;
        TimerCallback callback;
        void* user_data;
    };
    std::map<std::uint32_t, Running> running_;
    std::uint32_t next_id_ = 1;
    bool refuse_starts_ = false;
};

}  // namespace vellumar::testing
