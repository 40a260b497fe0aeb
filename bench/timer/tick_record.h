#pragma once

#include <cstdint>
#include <vector>

namespace vellumar::bench {

// Nanoseconds on CLOCK_MONOTONIC.
std::int64_t MonotonicNs();

// The wake-up times of one ticking thread, against the grid of deadlines it was
// meant to keep: start + period, start + 2 periods, ...
class TickRecord {
public:
    TickRecord(std::int64_t period_ns, int ticks);

    // Where the grid starts; the first deadline is one period later.
    void SetStart(std::int64_t start_ns) { start_ns_ = start_ns; }
    std::int64_t start_ns() const { return start_ns_; }
    std::int64_t period_ns() const { return period_ns_; }

    // Called on the ticking thread at each wake-up; true once the last tick is in.
    // Calls after that are ignored.
    bool Record();
    bool Complete() const { return count_ == static_cast<int>(stamps_ns_.size()); }

    // Each tick is held against the deadline it serves: the latest one passed,
    // but later than the one the previous tick served. A timer that skips the
    // deadlines a stall made it miss (instead of bursting to catch up) counts
    // them as missed, and its later ticks are measured on the grid again.
    struct Figures {
        double p50_us;
        double p99_us;
        double max_us;
        long missed;         // deadlines no tick served
        double phase_us;     // last tick against the deadline it served
        double drift_us;     // last tick against start + ticks * period
        double cpu_percent;  // of one core, from the first to the last tick
    };
    Figures Summarise() const;

private:
    const std::int64_t period_ns_;
    std::int64_t start_ns_ = 0;
    std::vector<std::int64_t> stamps_ns_;
    int count_ = 0;
    std::int64_t cpu_first_ns_ = 0;
    std::int64_t cpu_last_ns_ = 0;
};

}  // namespace vellumar::bench
