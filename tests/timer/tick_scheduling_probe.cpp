// Starts one timer on the system's timer service and prints, from inside its
// ticks, how the tick thread is scheduled; tick_scheduling_test.sh runs it as
// different users, with different limits and buses.
//
// Usage: tick_scheduling_probe [overrun|busy]
// Prints "service: TEXT" (what the service says of the thread's scheduling
// after tick 4), then "tick N: POLICY PRIORITY" for ticks 1 and 4,
// then "stopped" and "rttime SOFT HARD" (RLIMIT_RTTIME, -1 for unlimited).
// With overrun, tick 2 keeps the processor for two periods; with busy, every
// tick keeps it for 60 % of a period, which a thread may go on doing.

#include <sched.h>
#include <sys/resource.h>
#include <time.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "timer/posix/posix_timer_service.h"

namespace {

constexpr std::uint32_t kPeriodMs = 5;

const char* PolicyName(int policy) {
    switch (policy & ~SCHED_RESET_ON_FORK) {
        case SCHED_OTHER: return "SCHED_OTHER";
        case SCHED_FIFO: return "SCHED_FIFO";
        case SCHED_RR: return "SCHED_RR";
        default: return "other";
    }
}

void Spin(long nanoseconds) {
    timespec start{};
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
    do {
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    } while ((now.tv_sec - start.tv_sec) * 1'000'000'000L + (now.tv_nsec - start.tv_nsec) < nanoseconds);
}

struct Probe {
    bool overrun = false;
    bool busy = false;
    std::atomic<int> ticks{0};
    char seen[2][64] = {};
};

void OnTick(std::uint32_t, void* user_data) {
    auto& probe = *static_cast<Probe*>(user_data);
    const int tick = probe.ticks.load() + 1;
    if (tick == 1 || tick == 4) {
        sched_param param{};
        sched_getparam(0, &param);
        std::snprintf(probe.seen[tick == 1 ? 0 : 1], sizeof probe.seen[0], "%s %d",
                      PolicyName(sched_getscheduler(0)), param.sched_priority);
    }
    if (tick == 2 && probe.overrun) Spin(2L * kPeriodMs * 1'000'000);
    if (probe.busy) Spin(kPeriodMs * 600'000L);
    probe.ticks.store(tick);
    probe.ticks.notify_all();
}

}  // namespace

int main(int argc, char** argv) {
    Probe probe;
    probe.overrun = argc > 1 && std::strcmp(argv[1], "overrun") == 0;
    probe.busy = argc > 1 && std::strcmp(argv[1], "busy") == 0;
    vellumar::PosixTimerService service;
    const std::uint32_t id = service.StartTimer(kPeriodMs, 1, &OnTick, &probe);
    if (id == 0) {
        std::fprintf(stderr, "tick_scheduling_probe: the timer did not start\n");
        return 1;
    }
    for (int ticks = probe.ticks.load(); ticks < 4; ticks = probe.ticks.load()) probe.ticks.wait(ticks);
    std::printf("service: %s\n", service.TickThreadScheduling(id).c_str());
    if (!service.StopTimer(id)) {
        std::fprintf(stderr, "tick_scheduling_probe: the timer did not stop\n");
        return 1;
    }
    std::printf("tick 1: %s\ntick 4: %s\nstopped\n", probe.seen[0], probe.seen[1]);
    rlimit run_time{};
    getrlimit(RLIMIT_RTTIME, &run_time);
    const auto shown = [](rlim_t value) {
        return value == RLIM_INFINITY ? -1LL : static_cast<long long>(value);
    };
    std::printf("rttime %lld %lld\n", shown(run_time.rlim_cur), shown(run_time.rlim_max));
    return 0;
}
