#pragma once

#include <deque>
#include <functional>
#include <mutex>

namespace vellumar {

// Tasks handed to the window thread from any thread. They wait in a queue
// under a lock with at most one wake-up message outstanding, so a burst of
// ticks never floods the window's message queue and posting never waits for
// the window thread.
class PostedTasks {
public:
    // Asks the window thread to call RunAll soon (PostMessage); false when the
    // request could not be made, in which case the next Post asks again.
    using Wake = std::function<bool()>;

    explicit PostedTasks(Wake wake) : wake_(std::move(wake)) {}

    // Any thread.
    void Post(std::function<void()> task);
    // Window thread: runs the tasks queued so far, in posting order.
    void RunAll();
    // Window thread, when the window goes away: queued tasks are dropped
    // without running, and so is every later post.
    void Close();

private:
    std::mutex mutex_;
    std::deque<std::function<void()>> queue_;
    bool wake_pending_ = false;
    bool closed_ = false;
    Wake wake_;
};

}  // namespace vellumar
