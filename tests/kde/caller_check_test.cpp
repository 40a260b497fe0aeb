// The KWin effect's check of its callers, built here without KWin: the
// identity read from /proc, also for a process whose name holds the
// characters its stat line is split by, and the installed programs found
// from where the checking code's own file lies.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "platform/wayland/kde/effect/caller_check.h"

namespace vellumar::kde::effect {
namespace {

// A child that takes the given name once told to, and then waits to be
// ended.
class Child {
public:
    Child() {
        EXPECT_EQ(pipe(go_), 0);
        EXPECT_EQ(pipe(done_), 0);
        pid_ = fork();
        if (pid_ == 0) {
            char name[16] = {};
            if (read(go_[0], name, sizeof name - 1) > 0) prctl(PR_SET_NAME, name);
            static_cast<void>(write(done_[1], "x", 1));
            pause();
            _exit(0);
        }
    }
    ~Child() {
        if (pid_ > 0) End();
    }
    void Rename(const char* name) {
        ASSERT_GT(write(go_[1], name, std::strlen(name)), 0);
        char answer;
        ASSERT_EQ(read(done_[0], &answer, 1), 1);
    }
    void End() {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    pid_t Pid() const { return pid_; }

private:
    int go_[2];
    int done_[2];
    pid_t pid_ = -1;
};

TEST(CallerCheckTest, ReadsTheSameIdentityWhateverTheProcessIsNamed) {
    Child child;
    const std::optional<ProcessIdentity> plain = IdentityOf(child.Pid());
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->program, std::filesystem::read_symlink("/proc/self/exe").string());
    child.Rename("a) R 1 2 (b");
    EXPECT_EQ(IdentityOf(child.Pid()), plain);
    child.End();
    EXPECT_FALSE(IdentityOf(child.Pid()));
}

TEST(CallerCheckTest, FindsTheInstalledProgramsBesideItsOwnFile) {
    const std::filesystem::path bin =
        std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "bin";
    const std::vector<std::string> installed = InstalledPrograms();
    ASSERT_EQ(installed.size(), 2u);
    EXPECT_EQ(installed[0], (bin / "vellumar10").string());
    EXPECT_TRUE(IsInstalledProgram((bin / "vellumar10-cli").string(), installed));
    EXPECT_FALSE(IsInstalledProgram("/usr/bin/vellumar10-cli", installed));
}

}  // namespace
}  // namespace vellumar::kde::effect
