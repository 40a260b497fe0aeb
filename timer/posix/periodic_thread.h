#pragma once

#include <time.h>

#include <atomic>
#include <cstdint>
#include <thread>

#include "timer/posix/unique_fd.h"
#include "timer/timer_service.h"

namespace vellumar {

// One thread that calls back on a fixed grid of absolute CLOCK_MONOTONIC
// deadlines, period after period, until it is stopped.
class PeriodicThread {
public:
    // The first callback comes one interval after start (CLOCK_MONOTONIC). Throws
    // std::system_error when the kernel objects or the thread cannot be created.
    PeriodicThread(std::uint32_t timer_id, const timespec& start, std::uint32_t interval_ms,
                   TimerCallback callback, void* user_data);
    // Stops the thread if it still runs and joins it.
    ~PeriodicThread();
    PeriodicThread(const PeriodicThread&) = delete;
    PeriodicThread& operator=(const PeriodicThread&) = delete;

    // True on this timer's own thread, that is, from inside its callback.
    bool RunsOnThisThread() const;

    // From inside the callback: returns at once, and no further callback follows
    // once the current one returns.
    void StopFromInside();

    // True once the thread has made its last callback and is about to end, so
    // joining it no longer waits for anything.
    bool Finished() const;

private:
    void Loop();
    void Wake();

    const std::uint32_t timer_id_;
    const TimerCallback callback_;
    void* const user_data_;
    UniqueFd timer_fd_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> finished_{false};
    std::thread thread_;
};

}  // namespace vellumar
