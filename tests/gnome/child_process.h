#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vellumar::testing {

// A program a test starts, whose stdout lines are collected as they come.
// Stopped by its PID (SIGTERM, then SIGKILL) when destroyed.
class ChildProcess {
public:
    // Throws std::runtime_error when the program cannot be started.
    explicit ChildProcess(const std::vector<std::string>& arguments);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The index of the first line from index from on that matches, once it
    // has come; nothing when the timeout passes first or the program ended.
    std::optional<std::size_t> AwaitLine(const std::function<bool(const std::string&)>& matches,
                                         std::chrono::milliseconds timeout, std::size_t from = 0);
    std::vector<std::string> Lines();

    // Sends the signal and waits for the program to end.
    void Kill(int signal_number);
    pid_t Pid() const { return pid_; }

private:
    void Read(int fd);

    pid_t pid_ = -1;
    bool reaped_ = false;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> lines_;
    bool closed_ = false;
    std::thread reader_;
};

}  // namespace vellumar::testing
