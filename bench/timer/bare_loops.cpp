/*
 * Plain ticking loops to compare a timer with. Each sets the record's start, then waits and calls
 * Record until that returns true, so the record's size decides how long the loop runs. Two of them
 * wait for absolute times; the last waits a length of time from each wake-up, so its delays add
 * up.
 */
#include "bench/timer/bare_loops.h"

#include <sys/prctl.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <thread>

namespace vellumar::bench {

namespace {

timespec ToTimespec(std::int64_t ns) {
    return {static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
}

}  // namespace

void TimerfdLoop(TickRecord& record) {
    // Like the other loops, the grid starts before any setup.
    record.SetStart(MonotonicNs());
    const int fd = ::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
    itimerspec schedule{};
    schedule.it_interval = ToTimespec(record.period_ns());
    // TFD_TIMER_ABSTIME makes it_value a point in time, while it_interval remains a length.
    schedule.it_value = ToTimespec(record.start_ns() + record.period_ns());
    ::timerfd_settime(fd, TFD_TIMER_ABSTIME, &schedule, nullptr);
    std::uint64_t expirations = 0;
    // One read collects all expirations since the last, so deadlines missed in a stall yield a
    // single tick.
    while (::read(fd, &expirations, sizeof expirations) == sizeof expirations && !record.Record()) {}
    ::close(fd);
}

void ClockNanosleepLoop(TickRecord& record) {
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    record.SetStart(MonotonicNs());
    std::int64_t deadline = record.start_ns();
    do {
        deadline += record.period_ns();
        const timespec wake = ToTimespec(deadline);
        while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr) != 0) {}
    } while (!record.Record());
}

void SleepForLoop(TickRecord& record) {
    record.SetStart(MonotonicNs());
    do {
        std::this_thread::sleep_for(std::chrono::nanoseconds(record.period_ns()));
    } while (!record.Record());
}

}  // namespace vellumar::bench
