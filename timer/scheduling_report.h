#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "timer/timer_service.h"

namespace vellumar {

// A timer service that tells, at every start, how the new timer's thread is
// scheduled: the programs' --verbose. The rest goes to the service it wraps.
class SchedulingReport final : public TimerService {
public:
    // report gets one sentence, without the program's name, on the thread
    // that starts the timer, before the start returns.
    SchedulingReport(TimerService& service, std::function<void(const std::string&)> report)
        : service_(service), report_(std::move(report)) {}

    PeriodRange SupportedPeriods() override { return service_.SupportedPeriods(); }
    std::uint32_t StartTimer(std::uint32_t interval_ms, std::uint32_t resolution_ms, TimerCallback callback,
                             void* user_data) override;
    bool StopTimer(std::uint32_t timer_id) override { return service_.StopTimer(timer_id); }
    std::string TickThreadScheduling(std::uint32_t timer_id) override {
        return service_.TickThreadScheduling(timer_id);
    }

private:
    TimerService& service_;
    const std::function<void(const std::string&)> report_;
};

}  // namespace vellumar
