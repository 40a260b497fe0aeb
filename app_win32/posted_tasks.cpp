#include "app_win32/posted_tasks.h"

#include <utility>

namespace vellumar {

void PostedTasks::Post(std::function<void()> task) {
    const std::lock_guard lock(mutex_);
    if (closed_) return;
    queue_.push_back(std::move(task));
    if (!wake_pending_) wake_pending_ = wake_();
}

void PostedTasks::RunAll() {
    std::deque<std::function<void()>> batch;
    {
        const std::lock_guard lock(mutex_);
        wake_pending_ = false;
        batch.swap(queue_);
    }
    for (auto& task : batch) {
        {
            // A task may close the window; the rest of the batch then goes too.
            const std::lock_guard lock(mutex_);
            if (closed_) return;
        }
        task();
    }
}

void PostedTasks::Close() {
    std::deque<std::function<void()>> dropped;
    const std::lock_guard lock(mutex_);
    closed_ = true;
    dropped.swap(queue_);
}

}  // namespace vellumar
