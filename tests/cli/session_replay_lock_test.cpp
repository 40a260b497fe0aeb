#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/replay_lock.h"
#include "tests/support/working_folder.h"

namespace vellumar::testing {
namespace {

// The session's lock file in a runtime folder of the test's own, for one
// display pair, as two programs of one session see it.
class SessionReplayLock : public ::testing::Test {
protected:
    SessionReplayLock() {
        for (const char* name : kVariables) {
            const char* value = std::getenv(name);
            saved_.emplace_back(value != nullptr ? std::optional<std::string>(value) : std::nullopt);
        }
        ::setenv("XDG_RUNTIME_DIR", std::filesystem::current_path().c_str(), 1);
        ::setenv("DISPLAY", ":77", 1);
        ::unsetenv("WAYLAND_DISPLAY");
    }
    ~SessionReplayLock() override {
        for (std::size_t i = 0; i < saved_.size(); ++i) {
            if (saved_[i]) {
                ::setenv(kVariables[i], saved_[i]->c_str(), 1);
            } else {
                ::unsetenv(kVariables[i]);
            }
        }
    }

    static constexpr const char* kVariables[] = {"XDG_RUNTIME_DIR", "DISPLAY", "WAYLAND_DISPLAY"};
    WorkingFolder folder_{"vellumar-replay-lock-test-"};
    std::vector<std::optional<std::string>> saved_;
};

TEST_F(SessionReplayLock, ASecondHolderIsRefusedWithTheFirstsNameUntilItLetsGo) {
    const auto first = OpenSessionReplayLock("vellumar10-cli");
    const auto second = OpenSessionReplayLock("the Vellumar10 window");
    EXPECT_EQ(first->Take().outcome, ReplayLockResult::Outcome::Taken);
    EXPECT_EQ(first->Take().outcome, ReplayLockResult::Outcome::Taken) << "taking it again is no refusal";
    const ReplayLockResult refused = second->Take();
    EXPECT_EQ(refused.outcome, ReplayLockResult::Outcome::HeldElsewhere);
    EXPECT_EQ(refused.text, "vellumar10-cli, process " + std::to_string(::getpid()));
    first->Release();
    EXPECT_EQ(second->Take().outcome, ReplayLockResult::Outcome::Taken);
    EXPECT_EQ(first->Take().text, "the Vellumar10 window, process " + std::to_string(::getpid()));
}

TEST_F(SessionReplayLock, AnotherDisplayHasALockOfItsOwn) {
    const auto first = OpenSessionReplayLock("first");
    ASSERT_EQ(first->Take().outcome, ReplayLockResult::Outcome::Taken);
    ::setenv("DISPLAY", ":78", 1);
    const auto other = OpenSessionReplayLock("other");
    EXPECT_EQ(other->Take().outcome, ReplayLockResult::Outcome::Taken);
    // Under a compositor the X display is its XWayland: a Wayland display
    // beside it makes a session of its own.
    ::setenv("WAYLAND_DISPLAY", "wayland-9", 1);
    const auto wayland = OpenSessionReplayLock("wayland");
    EXPECT_EQ(wayland->Take().outcome, ReplayLockResult::Outcome::Taken);
}

// The system lets go of the lock of a process that dies without a word. The
// child says over a pipe whether it took the lock, so the parent asks only
// once the child holds it.
TEST_F(SessionReplayLock, TheLockOfADeadHolderIsFree) {
    std::array<int, 2> taken{};
    ASSERT_EQ(::pipe(taken.data()), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(taken[0]);
        const auto held = OpenSessionReplayLock("child");
        const char answer = held->Take().outcome == ReplayLockResult::Outcome::Taken ? 'y' : 'n';
        if (::write(taken[1], &answer, 1) == 1 && answer == 'y') ::pause();
        ::_exit(1);
    }
    ::close(taken[1]);
    char answer = 0;
    const bool answered = ::read(taken[0], &answer, 1) == 1;
    ::close(taken[0]);
    const ReplayLockResult result = OpenSessionReplayLock("parent")->Take();
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ASSERT_TRUE(answered && answer == 'y') << "the child could not take the lock";
    EXPECT_EQ(result.outcome, ReplayLockResult::Outcome::HeldElsewhere);
    EXPECT_EQ(result.text, "child, process " + std::to_string(child));
    EXPECT_EQ(OpenSessionReplayLock("parent")->Take().outcome, ReplayLockResult::Outcome::Taken);
}

TEST_F(SessionReplayLock, AFolderThatCannotHoldTheLockIsSaid) {
    ::setenv("XDG_RUNTIME_DIR", "/nonexistent-runtime-folder", 1);
    const ReplayLockResult result = OpenSessionReplayLock("x")->Take();
    EXPECT_EQ(result.outcome, ReplayLockResult::Outcome::Failed);
    EXPECT_EQ(result.text,
              "/nonexistent-runtime-folder/vellumar10-replay-+:77.lock: No such file or directory");
}

}  // namespace
}  // namespace vellumar::testing
