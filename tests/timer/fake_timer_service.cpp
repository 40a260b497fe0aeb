#include "tests/timer/fake_timer_service.h"

namespace vellumar::testing {

PeriodRange FakeTimerService::SupportedPeriods() {
    ++period_queries;
    return periods_;
}

std::uint32_t FakeTimerService::StartTimer(std::uint32_t interval_ms, std::uint32_t resolution_ms,
                                           TimerCallback callback, void* user_data) {
    starts.push_back({interval_ms, resolution_ms});
    if (fail_starts) {
        return 0;
    }
    // Ids start high and far apart so a mixed-up id never passes for a right one.
    last_id_ += 0x1001;
    running_[last_id_] = {callback, user_data};
    return last_id_;
}

bool FakeTimerService::StopTimer(std::uint32_t timer_id) {
    kill_calls.push_back(timer_id);
    if (kill_failures_left > 0) {
        --kill_failures_left;
        return false;
    }
    return running_.erase(timer_id) == 1;
}

void FakeTimerService::Tick(std::uint32_t timer_id) {
    // A copy: the callback may kill its own timer, which erases the entry.
    const Running timer = running_.at(timer_id);
    timer.callback(timer_id, timer.user_data);
}

bool FakeTimerService::IsRunning(std::uint32_t timer_id) const { return running_.contains(timer_id); }

std::size_t FakeTimerService::RunningCount() const { return running_.size(); }

std::uint32_t FakeTimerService::LastId() const { return last_id_; }

}  // namespace vellumar::testing
