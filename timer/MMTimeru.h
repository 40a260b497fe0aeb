#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "timer/timer_service.h"

namespace vellumar {

// A periodic timer whose handler runs on the timer service's thread, not on the
// window thread. Properties enforce their rules in their setters.
class MMTimer {
public:
    using NotifyEvent = std::function<void(MMTimer& sender)>;

    explicit MMTimer(TimerService& service = SystemTimerService());
    ~MMTimer();
    MMTimer(const MMTimer&) = delete;
    MMTimer& operator=(const MMTimer&) = delete;

    bool Enabled() const;
    // true starts the platform timer when a handler is assigned; false returns
    // only once no tick is running and none will follow (from inside the timer's
    // own tick it returns at once, and no further tick follows). That holds also
    // when a tick has just stopped the timer itself and is still running: false
    // from another thread, and the destructor, wait for that tick to end.
    void SetEnabled(bool value);

    std::int32_t Interval() const;
    // Clamped to PeriodMin..PeriodMax; a running timer restarts once with it.
    void SetInterval(std::int32_t value);

    std::int32_t Resolution() const;
    void SetResolution(std::int32_t value);

    std::int32_t PeriodMin() const;
    void SetPeriodMin(std::int32_t value);  // accepted and ignored
    std::int32_t PeriodMax() const;
    void SetPeriodMax(std::int32_t value);  // accepted and ignored

    const NotifyEvent& OnTimer() const;
    // Plain store; a running timer keeps calling the handler it started with
    // until it is restarted.
    void SetOnTimer(NotifyEvent handler);

    // Enabled reads true while no platform timer runs when the service refused
    // to start one; this tells the caller so it can report it.
    bool StartFailed() const;
    // The service would not kill the platform timer within a second at the
    // last stop; the timer was left to it, its ticks ignored.
    bool StopFailed() const;

private:
    struct Run;
    class TickGate;

    static void TimerProc(std::uint32_t timer_id, void* user_data);

    std::int32_t Clamp(std::int32_t value) const;
    void StoreRestarting(std::atomic<std::int32_t>& property, std::int32_t value);
    void StartLocked();
    bool Kill(std::uint32_t timer_id);
    void WaitForTicksInFlight() const;

    TimerService& service_;
    std::atomic<bool> enabled_{false};
    std::atomic<std::int32_t> interval_{1000};
    std::atomic<std::int32_t> resolution_{10};
    PeriodRange periods_;
    std::int32_t period_min_;
    std::int32_t period_max_;
    NotifyEvent on_timer_;
    std::atomic<bool> start_failed_{false};
    std::atomic<bool> stop_failed_{false};

    // Guards the hand-over between the window thread and a tick that changes
    // its own timer; never held while killing a timer or running a tick.
    std::mutex state_mutex_;
    std::uint32_t timer_id_ = 0;
    std::shared_ptr<Run> run_;
    const std::shared_ptr<TickGate> ticks_;
};

}  // namespace vellumar
