#include "timer/posix/realtime_run_time.h"

#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vellumar {

// The hard limit is what RealtimeKit checks; the soft limit follows it, so
// the kernel ends a runaway thread with SIGKILL at the limit rather than only
// warning it with SIGXCPU, which would end the program all the same.
bool LimitRealtimeRunTime(std::int64_t max_microseconds, std::string& refusal) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_RTTIME, &limit) != 0) {
        refusal = std::string("RLIMIT_RTTIME cannot be read: ") + std::strerror(errno);
        return false;
    }
    const auto wanted = static_cast<rlim_t>(max_microseconds);
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max <= wanted && limit.rlim_cur == limit.rlim_max) {
        return true;
    }
    limit.rlim_max = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(limit.rlim_max, wanted);
    limit.rlim_cur = limit.rlim_max;
    if (::setrlimit(RLIMIT_RTTIME, &limit) != 0) {
        refusal = std::string("RLIMIT_RTTIME cannot be set: ") + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace vellumar
