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
        if (!signal_) signal_ = signal;
    }
    changed_.notify_all();
}

WakeUp::Reason WakeUp::Wait(std::optional<std::chrono::steady_clock::time_point> deadline) {
    std::unique_lock lock(mutex_);
    const auto news = [this] { return finished_ || signal_.has_value(); };
    if (deadline) {
        changed_.wait_until(lock, *deadline, news);
    } else {
        changed_.wait(lock, news);
    }
    return CurrentLocked();
}

std::optional<StopSignal> WakeUp::ReceivedSignal() const {
    const std::lock_guard lock(mutex_);
    return signal_;
}

WakeUp::Reason WakeUp::CurrentLocked() const {
    if (signal_) return Reason::Signalled;
    return finished_ ? Reason::Finished : Reason::TimedOut;
}

}  // namespace vellumar::cli
