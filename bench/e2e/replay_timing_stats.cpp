// Timing of a replay as a second X client saw it: reads the log of
// raw_motion_watcher (or pointer_watcher) and prints how far the motion events'
// spacing strays from the period.
//
// Usage: replay_timing_stats LABEL PERIOD_MS < WATCHER_LOG
// Prints: LABEL, events, mean interval, p50/p99/max of |interval - period| and
// the drift, last - first - (events - 1) * period, all in microseconds.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::int64_t> MotionTimes(std::istream& log) {
    std::vector<std::int64_t> times;
    std::string line;
    while (std::getline(log, line)) {
        std::istringstream fields(line);
        std::string kind;
        int x = 0;
        int y = 0;
        int button = 0;
        std::int64_t microseconds = 0;
        if (fields >> kind >> x >> y >> button >> microseconds && kind == "motion") {
            times.push_back(microseconds);
        }
    }
    return times;
}

// Nearest-rank percentile of sorted values.
std::int64_t Percentile(const std::vector<std::int64_t>& sorted, double fraction) {
    const auto rank = static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(sorted.size())));
    return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || std::atoi(argv[2]) <= 0) {
        std::fprintf(stderr, "usage: replay_timing_stats LABEL PERIOD_MS < WATCHER_LOG\n");
        return 2;
    }
    const std::int64_t period_us = std::int64_t{std::atoi(argv[2])} * 1000;
    const auto times = MotionTimes(std::cin);
    if (times.size() < 2) {
        std::fprintf(stderr, "replay_timing_stats: %s: fewer than two motion events\n", argv[1]);
        return 1;
    }
    std::vector<std::int64_t> deviations;
    for (std::size_t i = 1; i < times.size(); ++i) {
        deviations.push_back(std::llabs(times[i] - times[i - 1] - period_us));
    }
    std::sort(deviations.begin(), deviations.end());
    const auto events = static_cast<std::int64_t>(times.size());
    const std::int64_t span = times.back() - times.front();
    std::printf(
        "%-28s events %4lld  mean interval %8.1f us  |interval-period| p50 %5lld  p99 %6lld  max %6lld us  "
        "drift %6lld us\n",
        argv[1], static_cast<long long>(events), static_cast<double>(span) / static_cast<double>(events - 1),
        static_cast<long long>(Percentile(deviations, 0.50)),
        static_cast<long long>(Percentile(deviations, 0.99)), static_cast<long long>(deviations.back()),
        static_cast<long long>(span - (events - 1) * period_us));
    return 0;
}
