#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vellumar::testing {

// A program a test starts and always stops by its PID: SIGTERM, then SIGKILL
// if it has not ended within five seconds. Its standard input is a pipe
// written by WriteLine; the lines of its standard output are collected as
// they come, by a thread of its own, for ReadLine and AwaitLine.
class ChildProcess {
public:
    // Starts the program (looked up on PATH unless a path). Throws
    // std::runtime_error when it cannot be started.
    explicit ChildProcess(const std::vector<std::string>& argv);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The next line ReadLine has not given yet, without the line end, waiting
    // at most the timeout; false on a timeout or at the end of its output.
    bool ReadLine(std::string& line, std::chrono::milliseconds timeout);
    // The index of the first line from index from on that matches, once it
    // has come; nothing when the timeout passes first or the output ended.
    std::optional<std::size_t> AwaitLine(const std::function<bool(const std::string&)>& matches,
                                         std::chrono::milliseconds timeout, std::size_t from = 0);
    // The lines so far from index from on.
    std::vector<std::string> Lines(std::size_t from = 0);

    // Writes a line to its input.
    bool WriteLine(const std::string& line);

    // Sends a signal now, unless it has ended (SIGKILL: ends it as a crash
    // would).
    void Signal(int signal_number) const;
    // Waits for it to end, at most the timeout; its wait status or -1.
    int Wait(std::chrono::milliseconds timeout);
    // Sends the signal and waits for the end, sending SIGKILL after five
    // seconds.
    void Kill(int signal_number);
    void Stop();
    pid_t Pid() const { return pid_; }

private:
    void Read(int fd);

    pid_t pid_ = -1;
    int input_ = -1;
    bool ended_ = false;
    int status_ = -1;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> lines_;
    std::size_t next_unread_ = 0;
    bool closed_ = false;
    std::thread reader_;
};

}  // namespace vellumar::testing
