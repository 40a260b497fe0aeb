#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace vellumar::testing_support {

// A program the test starts and always stops by its PID: SIGTERM, then
// SIGKILL if it has not ended within five seconds.
class ChildProcess {
public:
    // Starts the program (looked up on PATH unless a path); its standard
    // input and output are pipes, written by WriteLine and read by ReadLine.
    explicit ChildProcess(const std::vector<std::string>& argv);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The next line of its output without the line end, waiting at most the
    // timeout; false on a timeout or at the end of its output.
    bool ReadLine(std::string& line, std::chrono::milliseconds timeout);

    // Writes a line to its input.
    bool WriteLine(const std::string& line);

    // Sends a signal now (SIGKILL: ends it as a crash would).
    void Signal(int signal_number) const;
    // Waits for it to end, at most the timeout; its exit status or -1.
    int Wait(std::chrono::milliseconds timeout);
    // SIGTERM, then SIGKILL after five seconds.
    void Stop();

private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::string buffer_;
    bool ended_ = false;
    int status_ = -1;
};

}  // namespace vellumar::testing_support
