#include "timer/posix/realtime_grant.h"
#include "timer/posix/realtime_run_time.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#if VELLUMAR_REALTIME_KIT
#include "timer/posix/realtime_kit.h"
#endif

namespace vellumar {

namespace {

// Children started from the thread (none are) would not inherit the policy.
// RealtimeKit sets the flag too, and only CAP_SYS_NICE may clear it, so the
// thread's own policy comes back with the flag kept: without it an
// unprivileged thread could never give its priority back.
constexpr int kResetOnFork = SCHED_RESET_ON_FORK;

// SCHED_FIFO at the wanted priority, or at the highest RLIMIT_RTPRIO lets an
// unprivileged thread set. Empty when it was set, else why not.
std::string SetFifo(int wanted, int& priority) {
    priority = wanted;
    sched_param param{};
    param.sched_priority = priority;
    if (::sched_setscheduler(0, SCHED_FIFO | kResetOnFork, &param) == 0) return {};
    const int refused = errno;
    rlimit limit{};
    if (refused == EPERM && ::getrlimit(RLIMIT_RTPRIO, &limit) == 0 && limit.rlim_cur > 0) {
        priority = static_cast<int>(std::min<rlim_t>(limit.rlim_cur, static_cast<rlim_t>(wanted)));
        param.sched_priority = priority;
        if (::sched_setscheduler(0, SCHED_FIFO | kResetOnFork, &param) == 0) return {};
    }
    return refused == EPERM ? "not permitted (RLIMIT_RTPRIO is 0)" : std::strerror(refused);
}

}  // namespace

RealtimeGrant::RealtimeGrant() {
    original_policy_ = ::sched_getscheduler(0);
    ::sched_getparam(0, &original_param_);
    std::string realtime_kit = "not built in";
#if VELLUMAR_REALTIME_KIT
    const RealtimeKitAnswer answer = AskRealtimeKit(::gettid(), kWantedPriority);
    if (answer.granted) {
        realtime_ = true;
        description_ =
            "real-time, SCHED_RR priority " + std::to_string(answer.priority) + " from RealtimeKit";
        return;
    }
    realtime_kit = answer.refusal;
#endif
    int priority = 0;
    std::string fifo;
    if (LimitRealtimeRunTime(kRealtimeRunTimeMicroseconds, fifo)) fifo = SetFifo(kWantedPriority, priority);
    if (fifo.empty()) {
        realtime_ = true;
        description_ = "real-time, SCHED_FIFO priority " + std::to_string(priority) +
                       " (RealtimeKit: " + realtime_kit + ")";
        return;
    }
    description_ = "at normal priority (RealtimeKit: " + realtime_kit + "; SCHED_FIFO: " + fifo + ")";
}

RealtimeGrant::~RealtimeGrant() {
    if (realtime_) RestoreOwnScheduling();
}

bool RealtimeGrant::RestoreOwnScheduling() const {
    return ::sched_setscheduler(0, original_policy_ | kResetOnFork, &original_param_) == 0;
}

void RealtimeGrant::Drop(const std::string& why) {
    if (!realtime_) return;
    realtime_ = false;
    if (RestoreOwnScheduling()) {
        description_ += "; back at normal priority since " + why;
        return;
    }
    const int refused = errno;
    description_ += "; still real-time although " + why + ": " + std::strerror(refused);
}

}  // namespace vellumar
