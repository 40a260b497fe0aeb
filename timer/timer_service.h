#pragma once

#include <cstdint>

namespace vellumar {

// Smallest and largest period, in milliseconds, that a timer service supports.
struct TIMECAPS {
    std::uint32_t wPeriodMin = 0;
    std::uint32_t wPeriodMax = 0;
};

// Called on the service's own thread once per period.
using TimerCallback = void (*)(std::uint32_t timer_id, void* user_data);

inline constexpr std::uint32_t TIMERR_NOERROR = 0;
inline constexpr std::uint32_t TIMERR_NOCANDO = 97;

// The operating system's periodic timer, reduced to what MMTimer needs.
// All three calls may be made from any thread, including from inside a callback
// of the timer being killed.
class TimerService {
public:
    virtual ~TimerService() = default;

    virtual TIMECAPS timeGetDevCaps() = 0;

    // Starts a periodic timer calling callback(id, user_data) every interval_ms.
    // Returns its id, or 0 when no timer could be started.
    virtual std::uint32_t timeSetEvent(std::uint32_t interval_ms, std::uint32_t resolution_ms,
                                       TimerCallback callback, void* user_data) = 0;

    // Cancels the timer. Once it returns TIMERR_NOERROR no callback of that timer
    // is running or will start, except when called from inside that timer's own
    // callback: then it returns at once and no further callback follows.
    virtual std::uint32_t timeKillEvent(std::uint32_t timer_id) = 0;
};

// The service of the platform the program was built for.
TimerService& SystemTimerService();

}  // namespace vellumar
