/*
 * Starts a program with its stdout on a pipe and collects its lines on a reader thread. That
 * thread and the test share lines_ and closed_ under mutex_, and changed_ wakes a waiting
 * AwaitLine() when either changes. The reader ends when the pipe reports end of file, so
 * destruction first ends the program and then joins the thread.
 */
#include "tests/gnome/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace vellumar::testing {

ChildProcess::ChildProcess(const std::vector<std::string>& arguments) {
    std::array<int, 2> pipe_ends{};
    // Close-on-exec keeps both pipe ends out of the program; the copy made as its stdout does not
    // carry the flag.
    if (pipe2(pipe_ends.data(), O_CLOEXEC) != 0) throw std::runtime_error("no pipe for a child process");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // Returns the error number itself instead of setting errno. The first argument must be a path,
    // as PATH is not searched.
    const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its write end, or the reader would never see end of file.
    close(pipe_ends[1]);
    if (spawned != 0) {
        close(pipe_ends[0]);
        throw std::runtime_error("cannot start " + arguments[0] + ": " + std::strerror(spawned));
    }
    reader_ = std::thread([this, fd = pipe_ends[0]] { Read(fd); });
}

ChildProcess::~ChildProcess() {
    Kill(SIGTERM);
    reader_.join();
}

// Keeps an unfinished line between reads: after "ab\ncd" the line "ab" is stored and "cd" waits
// for its newline.
void ChildProcess::Read(int fd) {
    std::string pending;
    std::array<char, 4096> chunk{};
    for (;;) {
        const ssize_t got = read(fd, chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        pending.append(chunk.data(), static_cast<std::size_t>(got));
        std::size_t end = 0;
        std::lock_guard lock(mutex_);
        while ((end = pending.find('\n')) != std::string::npos) {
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

std::optional<std::size_t> ChildProcess::AwaitLine(const std::function<bool(const std::string&)>& matches,
                                                   std::chrono::milliseconds timeout, std::size_t from) {
    std::unique_lock lock(mutex_);
    std::size_t index = from;
    std::optional<std::size_t> found;
    // The index outlives each wake-up, so no line is tested twice. The predicate runs with mutex_
    // held and must not call Lines().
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

std::vector<std::string> ChildProcess::Lines() {
    std::lock_guard lock(mutex_);
    return lines_;
}

void ChildProcess::Kill(int signal_number) {
    // Once waited for, the PID may belong to another process, so it must not be signalled again.
    if (reaped_) return;
    kill(pid_, signal_number);
    // A program that ignores SIGTERM gets SIGKILL after five seconds.
    for (int waited = 0; waited < 50; ++waited) {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            reaped_ = true;
            return;
        }
        usleep(100000);
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    reaped_ = true;
}

}  // namespace vellumar::testing
