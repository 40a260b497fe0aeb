#pragma once

#include <time.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "timer/posix/unique_fd.h"
#include "timer/timer_service.h"

namespace vellumar {

// One thread that calls back on a fixed grid of absolute CLOCK_MONOTONIC
// deadlines, period after period, until it is stopped. It asks for real-time
// scheduling first (see RealtimeGrant) and gives it back when it ends, or
// once a callback has used more CPU time than its period: a thread that
// keeps the processor from the desktop must not keep its priority.
class PeriodicThread {
public:
    // The first callback comes one interval after the thread has settled its
    // scheduling. Throws std::system_error when the kernel objects or the
    // thread cannot be created.
    PeriodicThread(std::uint32_t timer_id, std::uint32_t interval_ms, TimerCallback callback,
                   void* user_data);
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

    // How the thread is scheduled, in a few words, once it has asked; shared
    // so it can be read after the thread is gone.
    class SchedulingNote {
    public:
        // Waits until the thread has asked for its priority.
        std::string Read() const;
        void Write(const std::string& scheduling);

    private:
        mutable std::mutex mutex_;
        std::string scheduling_;
        std::atomic<bool> written_{false};
    };
    std::shared_ptr<const SchedulingNote> Scheduling() const { return scheduling_; }

private:
    void Loop();
    void Wake();
    void Arm();

    const std::uint32_t timer_id_;
    const std::uint32_t interval_ms_;
    const TimerCallback callback_;
    void* const user_data_;
    UniqueFd timer_fd_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> finished_{false};
    // Arming and waking are serialised, so a stop before the first deadline
    // is set is not undone by it.
    std::mutex arm_mutex_;
    const std::shared_ptr<SchedulingNote> scheduling_ = std::make_shared<SchedulingNote>();
    std::thread thread_;
};

}  // namespace vellumar
