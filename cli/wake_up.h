#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

#include "cli/stop_signal.h"

namespace vellumar::cli {

// What the main thread sleeps on while a recording or a replay runs: the end
// reported by the timer thread, a stop signal from the signal listener, or the
// next redraw of the progress line. Nothing polls.
class WakeUp {
public:
    enum class Reason { Finished, Signalled, Suspended, TimedOut };

    // From any thread; holds the lock only to store the news. A signal that
    // stops the program for a while (StopsForAWhile) is a suspension, not a
    // signal that ends it.
    void Finished();
    void Signal(StopSignal signal);

    // Returns at once when news came before, else blocks until it comes or
    // the deadline (if any) passes. A signal wins over a finish, a finish
    // over a suspension.
    Reason Wait(std::optional<std::chrono::steady_clock::time_point> deadline);
    // The suspension has been dealt with: the next Wait blocks again.
    void Resumed();

    // The first signal that came, if any.
    std::optional<StopSignal> ReceivedSignal() const;

private:
    Reason CurrentLocked() const;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool finished_ = false;
    bool suspended_ = false;
    std::optional<StopSignal> signal_;
};

}  // namespace vellumar::cli
