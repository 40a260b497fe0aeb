/*
 * Stores when a loop woke and works out how far that lay from its deadlines. The order is
 * SetStart, Record until it returns true, then Summarise, which reads every stamp, filled or not.
 * Nothing is locked, so the ticking thread must have finished before another one summarises.
 */
#include "bench/timer/tick_record.h"

#include <time.h>

#include <algorithm>
#include <cmath>

namespace vellumar::bench {

namespace {

std::int64_t ClockNs(clockid_t clock) {
    timespec now{};
    ::clock_gettime(clock, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

double Micros(std::int64_t ns) { return static_cast<double>(ns) / 1000.0; }

// Nearest-rank percentile of sorted values.
std::int64_t Percentile(const std::vector<std::int64_t>& sorted, double fraction) {
    const auto rank = static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(sorted.size())));
    // Of 10 values, 0.50 gives rank 5, index 4. The values must not be empty.
    return sorted[std::max<std::size_t>(rank, 1) - 1];
}

}  // namespace

std::int64_t MonotonicNs() { return ClockNs(CLOCK_MONOTONIC); }

TickRecord::TickRecord(std::int64_t period_ns, int ticks)
    : period_ns_(period_ns), stamps_ns_(static_cast<std::size_t>(ticks)) {}

bool TickRecord::Record() {
    if (Complete()) {
        return true;
    }
    // The stamp comes before the CPU clock is read, so that reading can't add to the lateness.
    stamps_ns_[static_cast<std::size_t>(count_)] = MonotonicNs();
    if (count_ == 0) {
        cpu_first_ns_ = ClockNs(CLOCK_THREAD_CPUTIME_ID);
    }
    ++count_;
    if (Complete()) {
        cpu_last_ns_ = ClockNs(CLOCK_THREAD_CPUTIME_ID);
    }
    return Complete();
}

TickRecord::Figures TickRecord::Summarise() const {
    std::vector<std::int64_t> lateness(stamps_ns_.size());
    std::int64_t served = 0;
    // With start 0 and period 10, stamps 11, 35 and 41 serve deadlines 1, 3 and 4 and are 1, 5 and
    // 1 late; 4 served less 3 ticks leaves 1 missed. The drift is 41 - 30 = 11.
    for (std::size_t i = 0; i < stamps_ns_.size(); ++i) {
        const std::int64_t passed = (stamps_ns_[i] - start_ns_) / period_ns_;
        served = std::max(served + 1, passed);
        lateness[i] = stamps_ns_[i] - (start_ns_ + served * period_ns_);
    }
    const auto ticks = static_cast<std::int64_t>(stamps_ns_.size());
    // Must be read before the sort, after which the last element is the maximum.
    const std::int64_t phase = lateness.back();
    const std::int64_t drift = stamps_ns_.back() - (start_ns_ + ticks * period_ns_);
    std::sort(lateness.begin(), lateness.end());
    const std::int64_t wall = stamps_ns_.back() - stamps_ns_.front();
    return {Micros(Percentile(lateness, 0.50)),
            Micros(Percentile(lateness, 0.99)),
            Micros(lateness.back()),
            static_cast<long>(served - ticks),
            Micros(phase),
            Micros(drift),
            wall > 0 ? 100.0 * static_cast<double>(cpu_last_ns_ - cpu_first_ns_) / static_cast<double>(wall)
                     : 0.0};
}

}  // namespace vellumar::bench
