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
//
// A recording or replay arms a call at every tick. The thread is not woken
// for each: it looks once a limit while calls come, which is soon enough,
// as no call armed after its last look can be due before its next, and it
// is woken only by the first call after a quiet of a whole limit.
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
    // A call was armed since the thread last looked.
    bool armed_since_look_ = false;
    // The thread sleeps until it is woken, with no look set.
    bool asleep_ = false;
    bool closing_ = false;
    std::atomic<bool> passed_{false};
    std::thread thread_;
};

}  // namespace vellumar
