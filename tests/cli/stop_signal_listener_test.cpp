/*
 * Sends real signals to the test process and checks what the listener hands on. Its callback adds
 * each signal to a Heard, on which the test thread waits. The listener lives in an inner scope, so
 * it is gone before the Heard its callback refers to, and before the signal state is checked or
 * put back.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "cli/stop_signal_listener.h"

namespace vellumar::testing {

using namespace vellumar::cli;
namespace {

// What the listener handed on, for the test thread to wait for.
class Heard {
public:
    void Add(StopSignal signal) {
        {
            const std::lock_guard lock(mutex_);
            signals_.push_back(signal);
        }
        changed_.notify_all();
    }
    std::vector<StopSignal> WaitFor(std::size_t count) {
        std::unique_lock lock(mutex_);
        // The count is tested under the lock, so a signal added before the wait is not missed.
        // After five seconds the list is returned as it is, perhaps too short.
        changed_.wait_for(lock, std::chrono::seconds(5), [&] { return signals_.size() >= count; });
        return signals_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<StopSignal> signals_;
};

TEST(StopSignalListener, HandsOnEachSignalToTheProcessInsteadOfEndingIt) {
    Heard heard;
    {
        StopSignalListener listener([&](StopSignal signal) { heard.Add(signal); });
        ASSERT_EQ(::kill(::getpid(), SIGINT), 0);
        // Waiting between the signals fixes their order; pending together, SIGHUP (1) would
        // overtake SIGINT (2).
        ASSERT_EQ(heard.WaitFor(1).size(), 1U);
        ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
        ASSERT_EQ(heard.WaitFor(2).size(), 2U);
        ASSERT_EQ(::kill(::getpid(), SIGHUP), 0);
        EXPECT_EQ(heard.WaitFor(3), (std::vector<StopSignal>{StopSignal::Interrupt, StopSignal::Terminate,
                                                             StopSignal::Hangup}));
    }
    sigset_t mask;
    // With a null set the call changes nothing and only reads the mask.
    pthread_sigmask(SIG_SETMASK, nullptr, &mask);
    EXPECT_EQ(sigismember(&mask, SIGINT), 0) << "the signal mask is not restored";
}

TEST(StopSignalListener, LeavesASignalIgnoredOnEntryIgnored) {
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction previous = {};
    ASSERT_EQ(sigaction(SIGHUP, &ignore, &previous), 0);
    Heard heard;
    {
        StopSignalListener listener([&](StopSignal signal) { heard.Add(signal); });
        // sigwait takes the lowest pending signal first: a SIGHUP waited for
        // would come before the SIGINT.
        ASSERT_EQ(::kill(::getpid(), SIGHUP), 0);
        ASSERT_EQ(::kill(::getpid(), SIGINT), 0);
        EXPECT_EQ(heard.WaitFor(1), (std::vector<StopSignal>{StopSignal::Interrupt}));
    }
    // The disposition belongs to the whole process and would outlast this test.
    sigaction(SIGHUP, &previous, nullptr);
}

}  // namespace
}  // namespace vellumar::testing
