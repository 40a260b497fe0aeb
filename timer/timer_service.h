#pragma once

#include <cstdint>
#include <string>

namespace vellumar {

// Shortest and longest period, in milliseconds, that a timer service supports.
struct PeriodRange {
    std::uint32_t shortest_ms = 0;
    std::uint32_t longest_ms = 0;
};

// Called on the service's own thread once per period.
using TimerCallback = void (*)(std::uint32_t timer_id, void* user_data);

// The operating system's periodic timer, reduced to what MMTimer needs.
// All three calls may be made from any thread, including from inside a callback
// of the timer being stopped.
class TimerService {
public:
    virtual ~TimerService() = default;

    virtual PeriodRange SupportedPeriods() = 0;

    // Starts a periodic timer calling callback(id, user_data) every interval_ms.
    // Returns its id, or 0 when no timer could be started.
    virtual std::uint32_t StartTimer(std::uint32_t interval_ms, std::uint32_t resolution_ms,
                                     TimerCallback callback, void* user_data) = 0;

    // Stops the timer. Once it returns true no callback of that timer is
    // running or will start, except when called from inside that timer's own
    // callback: then it returns at once and no further callback follows. False
    // when no such timer runs, or the service could not stop it this time.
    [[nodiscard]] virtual bool StopTimer(std::uint32_t timer_id) = 0;

    // How the thread that runs a running timer's callbacks is scheduled, in a
    // few words for --verbose; empty when the service cannot tell or the timer
    // is not running. Called by the timer's owner while the timer runs.
    virtual std::string TickThreadScheduling(std::uint32_t /*timer_id*/) { return {}; }
};

// The service of the platform the program was built for.
TimerService& SystemTimerService();

}  // namespace vellumar
