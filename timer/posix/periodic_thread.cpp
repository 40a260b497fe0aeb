#include "timer/posix/periodic_thread.h"

#include <sys/prctl.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>
#include <utility>

#include "timer/posix/realtime_grant.h"

namespace vellumar {

namespace {

thread_local const PeriodicThread* running_here = nullptr;

constexpr long kNanosPerSecond = 1'000'000'000;

UniqueFd CheckedFd(int fd, const char* what) {
    if (fd < 0) {
        throw std::system_error(errno, std::generic_category(), what);
    }
    return UniqueFd(fd);
}

timespec Milliseconds(std::uint32_t ms) {
    return {static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1'000'000};
}

std::int64_t Nanoseconds(const timespec& time) {
    return std::int64_t{time.tv_sec} * kNanosPerSecond + time.tv_nsec;
}

std::int64_t ThreadCpuNanoseconds() {
    timespec used{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
    return Nanoseconds(used);
}

std::string MillisecondsText(std::int64_t nanoseconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f ms", static_cast<double>(nanoseconds) / 1e6);
    return text;
}

}  // namespace

PeriodicThread::PeriodicThread(std::uint32_t timer_id, std::uint32_t interval_ms, TimerCallback callback,
                               void* user_data)
    : timer_id_(timer_id),
      interval_ms_(interval_ms),
      callback_(callback),
      user_data_(user_data),
      timer_fd_(CheckedFd(::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC), "timerfd_create")),
      thread_(&PeriodicThread::Loop, this) {}

PeriodicThread::~PeriodicThread() {
    stop_.store(true, std::memory_order_release);
    Wake();
    thread_.join();
}

bool PeriodicThread::RunsOnThisThread() const { return running_here == this; }

void PeriodicThread::StopFromInside() { stop_.store(true, std::memory_order_release); }

bool PeriodicThread::Finished() const { return finished_.load(std::memory_order_acquire); }

// Re-arms the timer to expire at once, which ends a read waiting for the next
// deadline; the thread then finds the stop flag. So the thread waits in one
// plain read per tick, with no second descriptor to poll.
void PeriodicThread::Wake() {
    const std::lock_guard lock(arm_mutex_);
    itimerspec now{};
    now.it_value.tv_nsec = 1;
    ::timerfd_settime(timer_fd_.get(), 0, &now, nullptr);
}

// Armed once with an absolute first deadline and the interval: the kernel then
// sets each deadline to the previous one plus the interval, never to "now plus
// the interval", so the period does not drift however late a callback returns.
void PeriodicThread::Arm() {
    const std::lock_guard lock(arm_mutex_);
    if (stop_.load(std::memory_order_acquire)) return;
    itimerspec schedule{};
    schedule.it_interval = Milliseconds(interval_ms_);
    ::clock_gettime(CLOCK_MONOTONIC, &schedule.it_value);
    const std::int64_t first = Nanoseconds(schedule.it_value) + Nanoseconds(schedule.it_interval);
    schedule.it_value = {static_cast<time_t>(first / kNanosPerSecond),
                         static_cast<long>(first % kNanosPerSecond)};
    if (::timerfd_settime(timer_fd_.get(), TFD_TIMER_ABSTIME, &schedule, nullptr) != 0) {
        // Nothing would ever wake the thread: it ends as if stopped, and the
        // timer's owner sees no tick instead of a thread that hangs.
        stop_.store(true, std::memory_order_release);
    }
}

void PeriodicThread::SchedulingNote::Write(const std::string& scheduling) {
    {
        const std::lock_guard lock(mutex_);
        scheduling_ = scheduling;
    }
    written_.store(true, std::memory_order_release);
    written_.notify_all();
}

std::string PeriodicThread::SchedulingNote::Read() const {
    written_.wait(false, std::memory_order_acquire);
    const std::lock_guard lock(mutex_);
    return scheduling_;
}

void PeriodicThread::Loop() {
    running_here = this;
    // Named so that a look at the program's threads (top -H, the recording
    // benchmark) tells the ticks' thread from the others.
    ::prctl(PR_SET_NAME, "vellumar-tick", 0UL, 0UL, 0UL);
    // Timerfd expiries are exact already, but any other wait on this thread (a
    // handler's own short sleep) would be stretched by the default 50 us slack.
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    RealtimeGrant grant;
    scheduling_->Write(grant.Describe());
    // The grid starts once the thread has its priority, so the time spent
    // asking for it never makes the first tick late.
    Arm();
    const std::int64_t period_ns = std::int64_t{interval_ms_} * 1'000'000;

    // Measured in CPU time, not wall time: a callback waiting for the display
    // server sleeps and keeps nobody from the processor. One reading a tick,
    // after the callback: what the thread used since the last one is the
    // callback's and the few microseconds of its own wake-up.
    std::int64_t last_cpu = grant.Realtime() ? ThreadCpuNanoseconds() : 0;
    while (!stop_.load(std::memory_order_acquire)) {
        // More than one expiration means the last callback overran. The next
        // deadline is already back on the grid, so one callback stands for the
        // missed ones instead of a burst of catch-up calls.
        std::uint64_t expirations = 0;
        if (::read(timer_fd_.get(), &expirations, sizeof expirations) == sizeof expirations &&
            !stop_.load(std::memory_order_acquire)) {
            callback_(timer_id_, user_data_);
            if (!grant.Realtime()) continue;
            const std::int64_t cpu = ThreadCpuNanoseconds();
            const std::int64_t used = cpu - std::exchange(last_cpu, cpu);
            if (used > period_ns) {
                grant.Drop("a tick used " + MillisecondsText(used) + " of CPU time in its " +
                           std::to_string(interval_ms_) + " ms period");
                scheduling_->Write(grant.Describe());
            }
        }
    }
    finished_.store(true, std::memory_order_release);
}

}  // namespace vellumar
