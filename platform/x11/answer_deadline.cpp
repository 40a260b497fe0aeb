#include "platform/x11/answer_deadline.h"

#include <pthread.h>
#include <sys/socket.h>

#include <utility>

namespace vellumar {

AnswerDeadline::AnswerDeadline(int socket, std::chrono::milliseconds limit)
    : socket_(socket), limit_(limit), thread_([this] { Watch(); }) {
    // Named so that a look at the program's threads (top -H, the recording
    // benchmark) tells it from the timer's.
    pthread_setname_np(thread_.native_handle(), "x11-deadline");
}

AnswerDeadline::~AnswerDeadline() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    changed_.notify_one();
    thread_.join();
}

AnswerDeadline::Armed::Armed(AnswerDeadline& deadline) : deadline_(deadline) {
    bool wake = false;
    {
        std::lock_guard lock(deadline_.mutex_);
        deadline_.due_ = std::chrono::steady_clock::now() + deadline_.limit_;
        deadline_.armed_since_look_ = true;
        wake = std::exchange(deadline_.asleep_, false);
    }
    if (wake) deadline_.changed_.notify_one();
}

AnswerDeadline::Armed::~Armed() {
    std::lock_guard lock(deadline_.mutex_);
    deadline_.due_.reset();
}

void AnswerDeadline::Watch() {
    std::unique_lock lock(mutex_);
    while (!closing_) {
        const auto now = std::chrono::steady_clock::now();
        if (due_ && now >= *due_) {
            // Told before the socket goes, so the call that the shutdown wakes
            // already finds the limit passed and says so, not that the server
            // went.
            passed_.store(true);
            ::shutdown(socket_, SHUT_RDWR);
            due_.reset();
            continue;
        }
        if (due_) {
            changed_.wait_until(lock, *due_);
        } else if (std::exchange(armed_since_look_, false)) {
            // A call armed from now on is due a limit from now or later.
            changed_.wait_until(lock, now + limit_);
        } else {
            asleep_ = true;
            changed_.wait(lock, [this] { return !asleep_ || closing_; });
        }
    }
}

}  // namespace vellumar
