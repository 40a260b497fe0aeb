/*
 * Reads pointer positions from a trace and paces a callback through them. Each deadline is derived
 * from the one before, not from the time of waking, so a late wake-up or a slow step delays its
 * own sample without shifting the rest of the schedule.
 */
#include "bench/e2e/paced_replay.h"

#include <sys/prctl.h>
#include <time.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace vellumar::bench {

namespace {

timespec FromNanoseconds(std::int64_t ns) {
    return {static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
}

std::int64_t MonotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

}  // namespace

std::vector<std::pair<int, int>> ReadTracePositions(const char* path) {
    std::vector<std::pair<int, int>> positions;
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        int x = 0;
        int y = 0;
        // Both numbers must convert: "5,7,0" gives (5, 7), an empty line gives nothing.
        if (std::sscanf(line.c_str(), "%d,%d,", &x, &y) == 2) {
            positions.emplace_back(x, y);
        }
    }
    return positions;
}

void ReplayOnDeadlines(const std::vector<std::pair<int, int>>& positions, std::int64_t period_ns,
                       const std::function<bool(int x, int y)>& step) {
    // The program's timer thread asks for the same: wake-ups at the deadline
    // instead of the default 50 us later.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    std::int64_t deadline = MonotonicNanoseconds();
    for (const auto& [x, y] : positions) {
        deadline += period_ns;
        const timespec wake = FromNanoseconds(deadline);
        // A signal can cut the sleep short; as the deadline is absolute, the same wake serves
        // again.
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr) != 0) {}
        if (!step(x, y)) {
            return;
        }
    }
}

}  // namespace vellumar::bench
