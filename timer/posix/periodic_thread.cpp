#include "timer/posix/periodic_thread.h"

#include <sys/prctl.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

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

timespec Sum(timespec a, timespec b) {
    timespec sum{a.tv_sec + b.tv_sec, a.tv_nsec + b.tv_nsec};
    if (sum.tv_nsec >= kNanosPerSecond) {
        sum.tv_nsec -= kNanosPerSecond;
        ++sum.tv_sec;
    }
    return sum;
}

// Armed once with an absolute first deadline and the interval: the kernel then
// sets each deadline to the previous one plus the interval, never to "now plus
// the interval", so the period does not drift however late a callback returns.
UniqueFd PeriodicTimerFd(const timespec& start, std::uint32_t interval_ms) {
    UniqueFd fd = CheckedFd(::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC), "timerfd_create");
    itimerspec schedule{};
    schedule.it_interval = Milliseconds(interval_ms);
    schedule.it_value = Sum(start, schedule.it_interval);
    if (::timerfd_settime(fd.get(), TFD_TIMER_ABSTIME, &schedule, nullptr) != 0) {
        throw std::system_error(errno, std::generic_category(), "timerfd_settime");
    }
    return fd;
}

}  // namespace

PeriodicThread::PeriodicThread(std::uint32_t timer_id, const timespec& start, std::uint32_t interval_ms,
                               TimerCallback callback, void* user_data)
    : timer_id_(timer_id),
      callback_(callback),
      user_data_(user_data),
      timer_fd_(PeriodicTimerFd(start, interval_ms)),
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
    itimerspec now{};
    now.it_value.tv_nsec = 1;
    ::timerfd_settime(timer_fd_.get(), 0, &now, nullptr);
}

void PeriodicThread::Loop() {
    running_here = this;
    // Timerfd expiries are exact already, but any other wait on this thread (a
    // handler's own short sleep) would be stretched by the default 50 us slack.
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);

    while (!stop_.load(std::memory_order_acquire)) {
        // More than one expiration means the last callback overran. The next
        // deadline is already back on the grid, so one callback stands for the
        // missed ones instead of a burst of catch-up calls.
        std::uint64_t expirations = 0;
        if (::read(timer_fd_.get(), &expirations, sizeof expirations) == sizeof expirations &&
            !stop_.load(std::memory_order_acquire)) {
            callback_(timer_id_, user_data_);
        }
    }
    finished_.store(true, std::memory_order_release);
}

}  // namespace vellumar
