/*
 * Keeps the news in finished_, suspended_ and signal_ under one mutex; Finished and Signal store
 * it and notify, and Wait sleeps until some is there. A finish and an ending signal stay for good,
 * and only a suspension is cleared, by Resumed.
 */
#include "cli/wake_up.h"

namespace vellumar::cli {

void WakeUp::Finished() {
    {
        const std::lock_guard lock(mutex_);
        finished_ = true;
    }
    changed_.notify_all();
}

void WakeUp::Signal(StopSignal signal) {
    {
        const std::lock_guard lock(mutex_);
        if (StopsForAWhile(signal)) {
            suspended_ = true;
        } else if (!signal_) {
            // Later ending signals leave the first in place.
            signal_ = signal;
        }
    }
    changed_.notify_all();
}

void WakeUp::Resumed() {
    const std::lock_guard lock(mutex_);
    suspended_ = false;
}

WakeUp::Reason WakeUp::Wait(std::optional<std::chrono::steady_clock::time_point> deadline) {
    std::unique_lock lock(mutex_);
    const auto news = [this] { return finished_ || suspended_ || signal_.has_value(); };
    if (deadline) {
        changed_.wait_until(lock, *deadline, news);
    } else {
        changed_.wait(lock, news);
    }
    // Read under the same lock as the wait, so the reason fits the news that ended it; with no
    // news the deadline has passed.
    return CurrentLocked();
}

std::optional<StopSignal> WakeUp::ReceivedSignal() const {
    const std::lock_guard lock(mutex_);
    return signal_;
}

WakeUp::Reason WakeUp::CurrentLocked() const {
    if (signal_) return Reason::Signalled;
    if (finished_) return Reason::Finished;
    return suspended_ ? Reason::Suspended : Reason::TimedOut;
}

}  // namespace vellumar::cli
