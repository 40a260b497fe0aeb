#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace vellumar {

// A server that stops answering (stopped by SIGSTOP, a hung machine) would
// hold every call that waits for it, and with it the end of a replay, for
// good: Xlib waits without a deadline. While a call is armed, a thread of
// this object's own shuts the connection's socket down once the call has
// waited longer than the limit; the call then meets a lost connection and
// returns.
class AnswerDeadline {
public:
    AnswerDeadline(int socket, std::chrono::milliseconds limit);
    ~AnswerDeadline();
    AnswerDeadline(const AnswerDeadline&) = delete;
    AnswerDeadline& operator=(const AnswerDeadline&) = delete;

    // Whether the limit passed: the socket is shut down for good.
    bool Passed() const { return passed_.load(); }

    // Armed while it lives; one call at a time.
    class Armed {
    public:
        explicit Armed(AnswerDeadline& deadline);
        ~Armed();
        Armed(const Armed&) = delete;
        Armed& operator=(const Armed&) = delete;

    private:
        AnswerDeadline& deadline_;
    };

private:
    void Watch();

    const int socket_;
    const std::chrono::milliseconds limit_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<std::chrono::steady_clock::time_point> due_;
    bool closing_ = false;
    std::atomic<bool> passed_{false};
    std::thread thread_;
};

}  // namespace vellumar
