#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "platform/x11/answer_deadline.h"
#include "tests/timer/wait_until.h"

namespace vellumar::testing {
namespace {

using namespace std::chrono_literals;

constexpr auto kLimit = 200ms;

// A connected pair standing for the X connection: the deadline shuts one
// end, the other then reads its end of file.
class SocketPair {
public:
    SocketPair() {
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, sockets_) != 0) ADD_FAILURE() << "no socket pair";
    }
    ~SocketPair() {
        ::close(sockets_[0]);
        ::close(sockets_[1]);
    }
    SocketPair(const SocketPair&) = delete;
    SocketPair& operator=(const SocketPair&) = delete;

    int Watched() const { return sockets_[0]; }

    // Whether the far end sees the watched end shut, waiting up to the
    // timeout for it.
    bool Shut(int timeout_ms = 0) const {
        pollfd far{sockets_[1], POLLIN, 0};
        char byte = 0;
        return ::poll(&far, 1, timeout_ms) == 1 && ::recv(sockets_[1], &byte, 1, MSG_DONTWAIT) == 0;
    }

private:
    int sockets_[2] = {-1, -1};
};

// Calls that each answer at once, one every millisecond, for the span.
void AnsweredCalls(AnswerDeadline& deadline, std::chrono::milliseconds span) {
    const auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end) {
        const AnswerDeadline::Armed armed(deadline);
        std::this_thread::sleep_for(1ms);
    }
}

// The voluntary context switches of this process's thread of that name.
std::optional<long> ThreadSwitches(const std::string& name) {
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string comm;
        std::getline(std::ifstream(task.path() / "comm"), comm);
        if (comm != name) continue;
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(24));
        }
    }
    return std::nullopt;
}

TEST(AnswerDeadlineTest, CallsAnsweredInTimeLeaveTheConnectionAlone) {
    const SocketPair connection;
    AnswerDeadline deadline(connection.Watched(), kLimit);
    AnsweredCalls(deadline, 4 * kLimit);
    std::this_thread::sleep_for(2 * kLimit);
    EXPECT_FALSE(deadline.Passed());
    EXPECT_FALSE(connection.Shut());
}

// A recording arms a call at every tick: the deadline's thread must not wake
// for each of them, which would cost every tick a second thread's wake-up.
TEST(AnswerDeadlineTest, ItsThreadSleepsThroughCallsAnsweredInTime) {
    const SocketPair connection;
    AnswerDeadline deadline(connection.Watched(), kLimit);
    AnsweredCalls(deadline, 10ms);
    const std::optional<long> before = ThreadSwitches("x11-deadline");
    ASSERT_TRUE(before) << "no thread named x11-deadline";
    AnsweredCalls(deadline, 5 * kLimit);
    const std::optional<long> after = ThreadSwitches("x11-deadline");
    ASSERT_TRUE(after);
    // About 1,000 calls: a look once a limit is 5 or 6 wake-ups.
    EXPECT_LE(*after - *before, 20);
}

// After a quiet the thread sleeps with no look set; after a stream of calls
// it looks once a limit. A call that hangs is cut at its limit either way,
// never sooner.
TEST(AnswerDeadlineTest, AHangingCallIsCutAtItsLimit) {
    for (const bool after_a_stream : {false, true}) {
        SCOPED_TRACE(after_a_stream ? "after a stream of answered calls" : "after a quiet");
        const SocketPair connection;
        AnswerDeadline deadline(connection.Watched(), kLimit);
        if (after_a_stream) {
            AnsweredCalls(deadline, 3 * kLimit + kLimit / 2);
        } else {
            std::this_thread::sleep_for(3 * kLimit);
        }
        const auto armed_at = std::chrono::steady_clock::now();
        const AnswerDeadline::Armed hanging(deadline);
        std::this_thread::sleep_for(kLimit / 2);
        const bool passed = deadline.Passed();
        if (std::chrono::steady_clock::now() - armed_at < kLimit) {
            EXPECT_FALSE(passed) << "cut before its limit";
        }
        EXPECT_TRUE(WaitUntil([&] { return deadline.Passed(); }));
        EXPECT_TRUE(connection.Shut(5000));
    }
}

}  // namespace
}  // namespace vellumar::testing
