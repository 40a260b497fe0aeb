#include "timer/MMTimeru.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <thread>
#include <utility>
#include <vector>

namespace vellumar {

namespace {

// The timer whose tick this thread is running, so that a stop made from inside
// that tick neither waits for itself nor for a kill that cannot finish.
thread_local const MMTimer* ticking_timer = nullptr;

std::int32_t ToSigned(std::uint32_t period) {
    return static_cast<std::int32_t>(
        std::min<std::uint32_t>(period, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

// Counts the ticks of one MMTimer that are running, across all its starts. A tick
// that stops its own timer keeps running after the kill; a stop from another
// thread (or the destructor) waits here for it to end. Shared with every Run, so
// a tick can still leave the gate after its MMTimer is gone.
class MMTimer::TickGate {
public:
    void Enter() { in_flight_.fetch_add(1, std::memory_order_acq_rel); }

    void Leave() {
        if (in_flight_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            in_flight_.notify_all();
        }
    }

    void WaitIdle() const {
        for (int n = in_flight_.load(std::memory_order_acquire); n != 0;
             n = in_flight_.load(std::memory_order_acquire)) {
            in_flight_.wait(n, std::memory_order_acquire);
        }
    }

private:
    std::atomic<int> in_flight_{0};
};

// What one start of the platform timer calls. The handler is the copy taken at
// the start, so the owner may assign OnTimer while the timer runs without the
// timer thread ever reading the stored one. Each tick holds the Run alive: a
// tick that stops (or restarts) its own timer goes on running this handler after
// the MMTimer has let go of it.
struct MMTimer::Run : std::enable_shared_from_this<Run> {
    Run(MMTimer& owner, NotifyEvent handler, std::shared_ptr<TickGate> ticks)
        : owner(owner), handler(std::move(handler)), ticks(std::move(ticks)) {}

    MMTimer& owner;
    const NotifyEvent handler;
    const std::shared_ptr<TickGate> ticks;
    // Set when the service would not kill the timer: its ticks, should any
    // still come, do nothing.
    std::atomic<bool> abandoned{false};
};

namespace {

// Runs whose timer the service would not kill stay alive for the rest of the
// process: the service may still call them.
void KeepAbandoned(std::shared_ptr<void> run) {
    static std::mutex mutex;
    static std::vector<std::shared_ptr<void>> kept;
    const std::lock_guard lock(mutex);
    kept.push_back(std::move(run));
}

}  // namespace

MMTimer::MMTimer(TimerService& service)
    : service_(service),
      periods_(service.SupportedPeriods()),
      period_min_(ToSigned(periods_.shortest_ms)),
      period_max_(ToSigned(periods_.longest_ms)),
      ticks_(std::make_shared<TickGate>()) {}

MMTimer::~MMTimer() { SetEnabled(false); }

bool MMTimer::Enabled() const { return enabled_.load(); }

void MMTimer::SetEnabled(bool value) {
    std::unique_lock lock(state_mutex_);
    if (value == enabled_.load()) {
        lock.unlock();
        // The timer may already have been stopped by its own tick, which can
        // still be running; returning now would let the caller release what
        // that tick uses.
        if (!value) {
            WaitForTicksInFlight();
        }
        return;
    }
    enabled_.store(value);
    if (value && on_timer_) {
        StartLocked();
        return;
    }
    start_failed_.store(false);
    const std::uint32_t timer_id = std::exchange(timer_id_, 0);
    const std::shared_ptr<Run> stopped = std::move(run_);
    lock.unlock();

    if (timer_id != 0 && !Kill(timer_id)) {
        stopped->abandoned.store(true);
        KeepAbandoned(stopped);
        stop_failed_.store(true);
        std::fprintf(stderr, "Vellumar10: the system would not stop timer %u; it is left running, unused.\n",
                     static_cast<unsigned>(timer_id));
    }
    if (!value) {
        WaitForTicksInFlight();
    }
}

void MMTimer::StartLocked() {
    auto run = std::make_shared<Run>(*this, on_timer_, ticks_);
    timer_id_ =
        service_.StartTimer(static_cast<std::uint32_t>(interval_.load()),
                            static_cast<std::uint32_t>(resolution_.load()), &MMTimer::TimerProc, run.get());
    start_failed_.store(timer_id_ == 0);
    if (timer_id_ != 0) {
        run_ = std::move(run);
    }
}

// No message pumping while stopping: a tick never waits on the window thread (it
// posts to it), so stopping is "signal, then wait for the tick in flight", which
// the service's kill does by itself. From inside the tick the kill returns at once.
//
// A kill may fail for a moment while the service is busy with the timer; one
// that keeps failing for a second is given up, so a misbehaving service cannot
// hold the caller forever.
bool MMTimer::Kill(std::uint32_t timer_id) {
    using Clock = std::chrono::steady_clock;
    const auto give_up = Clock::now() + std::chrono::seconds(1);
    for (int attempt = 0; !service_.StopTimer(timer_id); ++attempt) {
        if (Clock::now() >= give_up) return false;
        if (attempt < 100) {
            std::this_thread::yield();
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    return true;
}

void MMTimer::WaitForTicksInFlight() const {
    if (ticking_timer != this) {
        ticks_->WaitIdle();
    }
}

void MMTimer::TimerProc(std::uint32_t /*timer_id*/, void* user_data) {
    // Leaves the gate even when the handler throws, or a stop would wait forever.
    class Tick {
    public:
        explicit Tick(Run& run) : run_(run), outer_(std::exchange(ticking_timer, &run.owner)) {
            run_.ticks->Enter();
        }
        ~Tick() {
            run_.ticks->Leave();
            ticking_timer = outer_;
        }
        Tick(const Tick&) = delete;
        Tick& operator=(const Tick&) = delete;

    private:
        Run& run_;
        const MMTimer* const outer_;
    };

    const std::shared_ptr<Run> run = static_cast<Run*>(user_data)->shared_from_this();
    if (run->abandoned.load()) return;
    const Tick tick(*run);
    run->handler(run->owner);
}

std::int32_t MMTimer::Clamp(std::int32_t value) const {
    if (value < period_min_) {
        value = period_min_;
    }
    if (value > period_max_) {
        value = period_max_;
    }
    return value;
}

void MMTimer::StoreRestarting(std::atomic<std::int32_t>& property, std::int32_t value) {
    if (Enabled()) {
        SetEnabled(false);
        property.store(value);
        SetEnabled(true);
    } else {
        property.store(value);
    }
}

std::int32_t MMTimer::Interval() const { return interval_.load(); }
void MMTimer::SetInterval(std::int32_t value) { StoreRestarting(interval_, Clamp(value)); }

std::int32_t MMTimer::Resolution() const { return resolution_.load(); }
void MMTimer::SetResolution(std::int32_t value) { StoreRestarting(resolution_, Clamp(value)); }

std::int32_t MMTimer::PeriodMin() const { return period_min_; }
void MMTimer::SetPeriodMin(std::int32_t /*value*/) {}
std::int32_t MMTimer::PeriodMax() const { return period_max_; }
void MMTimer::SetPeriodMax(std::int32_t /*value*/) {}

const MMTimer::NotifyEvent& MMTimer::OnTimer() const { return on_timer_; }

// Taken under the lock because a tick that restarts its own timer copies the
// handler on the timer thread.
void MMTimer::SetOnTimer(NotifyEvent handler) {
    const std::lock_guard lock(state_mutex_);
    on_timer_ = std::move(handler);
}

bool MMTimer::StartFailed() const { return start_failed_.load(); }

bool MMTimer::StopFailed() const { return stop_failed_.load(); }

}  // namespace vellumar
