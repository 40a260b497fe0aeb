#include "platform/x11/answer_deadline.h"

#include <sys/socket.h>

namespace vellumar {

AnswerDeadline::AnswerDeadline(int socket, std::chrono::milliseconds limit)
    : socket_(socket), limit_(limit), thread_([this] { Watch(); }) {}

AnswerDeadline::~AnswerDeadline() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    changed_.notify_one();
    thread_.join();
}

AnswerDeadline::Armed::Armed(AnswerDeadline& deadline) : deadline_(deadline) {
    {
        std::lock_guard lock(deadline_.mutex_);
        deadline_.due_ = std::chrono::steady_clock::now() + deadline_.limit_;
    }
    deadline_.changed_.notify_one();
}

AnswerDeadline::Armed::~Armed() {
    std::lock_guard lock(deadline_.mutex_);
    deadline_.due_.reset();
}

void AnswerDeadline::Watch() {
    std::unique_lock lock(mutex_);
    while (!closing_) {
        if (!due_) {
            changed_.wait(lock);
            continue;
        }
        const auto due = *due_;
        if (std::chrono::steady_clock::now() < due) {
            changed_.wait_until(lock, due);
            continue;
        }
        // Told before the socket goes, so the call that the shutdown wakes
        // already finds the limit passed and says so, not that the server went.
        passed_.store(true);
        ::shutdown(socket_, SHUT_RDWR);
        due_.reset();
    }
}

}  // namespace vellumar
