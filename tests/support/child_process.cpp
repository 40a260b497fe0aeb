/*
 * Runs a program with its standard input and output on pipes and collects its output line by line.
 * A reader thread appends complete lines to lines_ under mutex_ and signals changed_, on which
 * ReadLine and AwaitLine wait. Lines are never removed, so the position ReadLine keeps and the
 * indexes AwaitLine returns do not disturb each other. The process state, ended_ and status_, lies
 * outside that lock and is updated by Wait.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace vellumar::testing {

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv) {
    std::array<int, 2> output_ends{};
    std::array<int, 2> input_ends{};
    if (pipe2(output_ends.data(), O_CLOEXEC) != 0) {
        throw std::runtime_error("cannot make pipes for " + argv.front());
    }
    if (pipe2(input_ends.data(), O_CLOEXEC) != 0) {
        close(output_ends[0]);
        close(output_ends[1]);
        throw std::runtime_error("cannot make pipes for " + argv.front());
    }
    // posix_spawnp, not fork: the test process has threads (this class's
    // readers among them), and the child must not run their locks' state.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicates made by dup2 do not inherit O_CLOEXEC, so the child keeps its standard
    // streams while the original pipe ends close on exec.
    posix_spawn_file_actions_adddup2(&actions, output_ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, input_ends[0], STDIN_FILENO);
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    const int spawned = posix_spawnp(&pid_, args.front(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The child has its own copies. If this write end stayed open here, Read would never see the
    // end of file and the destructor's join would hang.
    close(output_ends[1]);
    close(input_ends[0]);
    input_ = input_ends[1];
    if (spawned != 0) {
        close(output_ends[0]);
        close(input_);
        ended_ = true;
        throw std::runtime_error("cannot start " + argv.front() + ": " + std::strerror(spawned));
    }
    // The thread takes over the descriptor; Read closes it.
    reader_ = std::thread([this, fd = output_ends[0]] { Read(fd); });
}

// The order matters: ending the program closes its side of the output pipe, which gives the reader
// the end of file that join waits for.
ChildProcess::~ChildProcess() {
    Stop();
    close(input_);
    reader_.join();
}

// Blocks in read without the lock, so waiting callers can proceed. Text after the last newline
// stays in pending: "ab\ncd" stores "ab" and holds "cd" until its newline comes.
void ChildProcess::Read(int fd) {
    std::string pending;
    std::array<char, 4096> chunk{};
    for (;;) {
        const ssize_t got = read(fd, chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        pending.append(chunk.data(), static_cast<std::size_t>(got));
        std::lock_guard lock(mutex_);
        for (std::size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
            lines_.push_back(pending.substr(0, end));
            pending.erase(0, end + 1);
        }
        changed_.notify_all();
    }
    close(fd);
    std::lock_guard lock(mutex_);
    closed_ = true;
    changed_.notify_all();
}

bool ChildProcess::ReadLine(std::string& line, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // The wait also succeeds when the output closes, so the second test tells a new line from the
    // end. Lines collected before the close are still handed out after it.
    if (!changed_.wait_for(lock, timeout, [&] { return next_unread_ < lines_.size() || closed_; }) ||
        next_unread_ == lines_.size()) {
        return false;
    }
    line = lines_[next_unread_++];
    return true;
}

std::optional<std::size_t> ChildProcess::AwaitLine(const std::function<bool(const std::string&)>& matches,
                                                   std::chrono::milliseconds timeout, std::size_t from) {
    std::unique_lock lock(mutex_);
    std::size_t index = from;
    std::optional<std::size_t> found;
    // index outlives each call of this predicate, so a wake-up tests only lines not yet seen.
    // matches runs with mutex_ held and must not call ReadLine, AwaitLine or Lines on this object.
    changed_.wait_for(lock, timeout, [&] {
        for (; index < lines_.size(); ++index) {
            if (matches(lines_[index])) {
                found = index;
                return true;
            }
        }
        return closed_;
    });
    return found;
}

std::vector<std::string> ChildProcess::Lines(std::size_t from) {
    std::lock_guard lock(mutex_);
    // The clamp makes an index past the end give an empty list.
    return {lines_.begin() + static_cast<std::ptrdiff_t>(std::min(from, lines_.size())), lines_.end()};
}

bool ChildProcess::WriteLine(const std::string& line) {
    const std::string text = line + "\n";
    return write(input_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

void ChildProcess::Signal(int signal_number) const {
    // After Wait has reaped the child, the system may give its PID to another process.
    if (!ended_) {
        kill(pid_, signal_number);
    }
}

int ChildProcess::Wait(std::chrono::milliseconds timeout) {
    const Clock::time_point deadline = Clock::now() + timeout;
    while (!ended_) {
        int status = 0;
        // The status can be collected only once, so it is kept and later calls return it at once.
        // It is the raw wait status: on Linux an exit with 3 is 768. A timeout of zero still
        // checks once.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            ended_ = true;
            status_ = status;
        } else if (Clock::now() >= deadline) {
            return -1;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    return status_;
}

void ChildProcess::Kill(int signal_number) {
    Signal(signal_number);
    // SIGKILL cannot be caught or ignored, so the second Wait is there to reap the child.
    if (Wait(std::chrono::seconds(5)) == -1) {
        Signal(SIGKILL);
        Wait(std::chrono::seconds(5));
    }
}

void ChildProcess::Stop() { Kill(SIGTERM); }

}  // namespace vellumar::testing
