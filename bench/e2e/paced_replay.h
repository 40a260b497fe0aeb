#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace vellumar::bench {

// The X and Y of every "X,Y,CODE" line of a trace file, in order.
std::vector<std::pair<int, int>> ReadTracePositions(const char* path);

// Calls step once per position on absolute CLOCK_MONOTONIC deadlines one
// period apart, the first a period from now, with timer slack at its minimum.
// Stops early when step returns false.
void ReplayOnDeadlines(const std::vector<std::pair<int, int>>& positions, std::int64_t period_ns,
                       const std::function<bool(int x, int y)>& step);

}  // namespace vellumar::bench
