#pragma once

#include <sched.h>

#include <string>

namespace vellumar {

// Real-time scheduling for the calling thread, for as long as this lives, got
// the way a desktop program should: RealtimeKit first, else SCHED_FIFO where
// the process may set it itself (root, CAP_SYS_NICE or RLIMIT_RTPRIO), else
// the thread stays as it was. Never fails: what it got is told by Describe.
// The thread's own scheduling comes back on Drop and on destruction.
//
// Threads: made, used and destroyed on the one thread it schedules.
class RealtimeGrant {
public:
    // The priority asked for; RealtimeKit or RLIMIT_RTPRIO may allow less.
    static constexpr int kWantedPriority = 20;

    RealtimeGrant();
    ~RealtimeGrant();
    RealtimeGrant(const RealtimeGrant&) = delete;
    RealtimeGrant& operator=(const RealtimeGrant&) = delete;

    bool Realtime() const { return realtime_; }
    // Gives the thread its own scheduling back before the end, saying why (and
    // saying so when it could not).
    void Drop(const std::string& why);
    // "real-time, SCHED_RR priority 20 from RealtimeKit", or why not.
    std::string Describe() const { return description_; }

private:
    bool RestoreOwnScheduling() const;

    int original_policy_ = SCHED_OTHER;
    sched_param original_param_{};
    bool realtime_ = false;
    std::string description_;
};

}  // namespace vellumar
