#pragma once

#include <sys/types.h>

#include <string>

namespace vellumar {

// What RealtimeKit answered to a request for real-time scheduling.
struct RealtimeKitAnswer {
    bool granted = false;
    // The SCHED_RR priority granted; 0 when refused.
    int priority = 0;
    // Why it was refused, in a few words; empty when granted.
    std::string refusal;
};

// Asks RealtimeKit (org.freedesktop.RealtimeKit1 on the system bus, the bus of
// DBUS_SYSTEM_BUS_ADDRESS when set) to make thread tid of this process
// SCHED_RR at wanted_priority, or at the highest priority it hands out when
// that is lower. RealtimeKit serves only processes whose hard RLIMIT_RTTIME is
// within its RTTimeUSecMax, so the process's limit is lowered to that first,
// or to kRealtimeRunTimeMicroseconds where that is lower; the limit is what
// stops a real-time thread that never sleeps. Waits at most
// half a second for the bus.
RealtimeKitAnswer AskRealtimeKit(pid_t tid, int wanted_priority);

}  // namespace vellumar
