#include "timer/next_timer_id.h"
#include "timer/timer_service.h"

#include <windows.h>
#include <mmsystem.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>

namespace vellumar {

namespace {

// Ticks reach the caller through this table, not through a pointer handed to
// the system. A kill from another thread marks the entry, kills the system
// timer and waits here for a tick in flight; a kill from inside the tick only
// marks it and kills the system timer, and the tick removes the entry when it
// returns. A tick that finds its entry marked (or gone) calls nothing, so a
// tick the system delivers late is harmless. TIME_KILL_SYNCHRONOUS is not used
// for that reason, and because whether its wait is skipped for a kill from
// inside the timer's own callback is not documented.
class Win32TimerService final : public TimerService {
public:
    PeriodRange SupportedPeriods() override;
    std::uint32_t StartTimer(std::uint32_t interval_ms, std::uint32_t resolution_ms, TimerCallback callback,
                             void* user_data) override;
    bool StopTimer(std::uint32_t timer_id) override;
    std::string TickThreadScheduling(std::uint32_t timer_id) override;

    void Tick(std::uint32_t timer_id);

private:
    struct Timer {
        TimerCallback callback = nullptr;
        void* user_data = nullptr;
        UINT system_id = 0;
        int in_flight = 0;
        bool killed = false;
        bool killed_from_inside = false;
        // What the system's timer thread runs at, seen at the first tick.
        bool ticked = false;
        int thread_priority = 0;
        DWORD priority_class = 0;
    };

    std::mutex mutex_;
    std::condition_variable idle_;
    std::condition_variable first_tick_;
    std::map<std::uint32_t, Timer> timers_;
    std::uint32_t last_id_ = 0;
};

// The timer whose callback this thread is running.
thread_local std::uint32_t ticking_timer = 0;

// Never destroyed: a late tick during process exit still finds it.
Win32TimerService& Service() {
    static auto* const service = new Win32TimerService;
    return *service;
}

void CALLBACK TimerTrampoline(UINT /*system_id*/, UINT /*message*/, DWORD_PTR user, DWORD_PTR /*reserved1*/,
                              DWORD_PTR /*reserved2*/) {
    Service().Tick(static_cast<std::uint32_t>(user));
}

PeriodRange Win32TimerService::SupportedPeriods() {
    TIMECAPS caps{};
    if (::timeGetDevCaps(&caps, sizeof caps) != MMSYSERR_NOERROR) {
        return {};
    }
    return {caps.wPeriodMin, caps.wPeriodMax};
}

std::uint32_t Win32TimerService::StartTimer(std::uint32_t interval_ms, std::uint32_t resolution_ms,
                                            TimerCallback callback, void* user_data) {
    std::uint32_t timer_id = 0;
    {
        const std::lock_guard lock(mutex_);
        timer_id = NextFreeTimerId(last_id_, timers_);
        timers_[timer_id] = Timer{callback, user_data};
    }
    // Called without the lock: the system's timer thread may be waiting for it
    // in Tick.
    const UINT system_id = ::timeSetEvent(interval_ms, resolution_ms, &TimerTrampoline, timer_id,
                                          TIME_PERIODIC | TIME_CALLBACK_FUNCTION);
    const std::lock_guard lock(mutex_);
    if (system_id == 0) {
        timers_.erase(timer_id);
        return 0;
    }
    timers_.at(timer_id).system_id = system_id;
    return timer_id;
}

bool Win32TimerService::StopTimer(std::uint32_t timer_id) {
    std::unique_lock lock(mutex_);
    const auto found = timers_.find(timer_id);
    if (found == timers_.end() || found->second.killed || found->second.system_id == 0) {
        return false;
    }
    Timer& timer = found->second;
    const bool inside = ticking_timer == timer_id;
    timer.killed = true;
    timer.killed_from_inside = inside;
    const UINT system_id = timer.system_id;
    lock.unlock();

    ::timeKillEvent(system_id);
    if (inside) {
        return true;
    }
    lock.lock();
    idle_.wait(lock, [&timer] { return timer.in_flight == 0; });
    timers_.erase(timer_id);
    return true;
}

std::string PriorityName(int priority) {
    switch (priority) {
        case THREAD_PRIORITY_TIME_CRITICAL: return "THREAD_PRIORITY_TIME_CRITICAL";
        case THREAD_PRIORITY_HIGHEST: return "THREAD_PRIORITY_HIGHEST";
        case THREAD_PRIORITY_ABOVE_NORMAL: return "THREAD_PRIORITY_ABOVE_NORMAL";
        case THREAD_PRIORITY_NORMAL: return "THREAD_PRIORITY_NORMAL";
        default: return "thread priority " + std::to_string(priority);
    }
}

// The callbacks run on the multimedia timer's own thread, which the system
// already runs at THREAD_PRIORITY_TIME_CRITICAL: above every thread of a
// normal priority class, so a busy machine's ordinary work does not delay a
// tick. The multimedia class scheduler (AvSetMmThreadCharacteristics) is not
// asked: the thread is the system's, shared by every timer of the process,
// not the program's to register, and it would only add ground against other
// time-critical threads.
std::string Win32TimerService::TickThreadScheduling(std::uint32_t timer_id) {
    std::unique_lock lock(mutex_);
    const auto first_tick = [&] {
        const auto found = timers_.find(timer_id);
        return found == timers_.end() || found->second.ticked;
    };
    if (!first_tick_.wait_for(lock, std::chrono::seconds(2), first_tick)) return {};
    const auto found = timers_.find(timer_id);
    if (found == timers_.end()) return {};
    const bool normal_class = found->second.priority_class == NORMAL_PRIORITY_CLASS;
    return "at " + PriorityName(found->second.thread_priority) +
           (normal_class ? " in the normal priority class" : "") + " (the multimedia timer's own thread)";
}

void Win32TimerService::Tick(std::uint32_t timer_id) {
    TimerCallback callback = nullptr;
    void* user_data = nullptr;
    {
        const std::lock_guard lock(mutex_);
        const auto found = timers_.find(timer_id);
        // A tick that beats StartTimer's return is dropped: a kill from inside
        // it would need the system id, which is not known yet.
        if (found == timers_.end() || found->second.killed || found->second.system_id == 0) {
            return;
        }
        ++found->second.in_flight;
        if (!found->second.ticked) {
            found->second.ticked = true;
            found->second.thread_priority = ::GetThreadPriority(::GetCurrentThread());
            found->second.priority_class = ::GetPriorityClass(::GetCurrentProcess());
            first_tick_.notify_all();
        }
        callback = found->second.callback;
        user_data = found->second.user_data;
    }

    const std::uint32_t outer = ticking_timer;
    ticking_timer = timer_id;
    callback(timer_id, user_data);
    ticking_timer = outer;

    const std::lock_guard lock(mutex_);
    Timer& timer = timers_.at(timer_id);
    if (--timer.in_flight == 0 && timer.killed) {
        if (timer.killed_from_inside) {
            timers_.erase(timer_id);
        } else {
            idle_.notify_all();
        }
    }
}

}  // namespace

TimerService& SystemTimerService() { return Service(); }

}  // namespace vellumar
