/*
 * Forwards a start to the wrapped service and, once a timer runs, reports its thread's scheduling
 * before handing back the id.
 */
#include "timer/scheduling_report.h"

namespace vellumar {

std::uint32_t SchedulingReport::StartTimer(std::uint32_t interval_ms, std::uint32_t resolution_ms,
                                           TimerCallback callback, void* user_data) {
    const std::uint32_t timer_id = service_.StartTimer(interval_ms, resolution_ms, callback, user_data);
    if (timer_id == 0) return 0;
    // On Windows this can wait up to two seconds for the first tick.
    const std::string scheduling = service_.TickThreadScheduling(timer_id);
    if (!scheduling.empty()) {
        report_("the " + std::to_string(interval_ms) + " ms timer's thread runs " + scheduling);
    }
    return timer_id;
}

}  // namespace vellumar
