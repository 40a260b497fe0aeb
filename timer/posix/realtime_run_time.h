#pragma once

#include <cstdint>
#include <string>

namespace vellumar {

// RealtimeKit's own limit, which the process keeps also when it sets
// SCHED_FIFO itself: a real-time thread that runs this long without sleeping
// is ended by the kernel, so it cannot keep a core from the desktop.
inline constexpr std::int64_t kRealtimeRunTimeMicroseconds = 200'000;

// Lowers the process's RLIMIT_RTTIME, soft and hard, to max_microseconds,
// never raising it. False, with why in refusal, when it cannot.
bool LimitRealtimeRunTime(std::int64_t max_microseconds, std::string& refusal);

}  // namespace vellumar
