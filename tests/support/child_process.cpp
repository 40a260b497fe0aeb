#include "tests/wayland/child_process.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <stdexcept>
#include <thread>

namespace vellumar::testing_support {

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv) {
    int output_ends[2];
    int input_ends[2];
    if (pipe2(output_ends, O_CLOEXEC) != 0 || pipe2(input_ends, O_CLOEXEC) != 0) {
        throw std::runtime_error("cannot make pipes for " + argv.front());
    }
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        dup2(output_ends[1], STDOUT_FILENO);
        dup2(input_ends[0], STDIN_FILENO);
        execvp(args.front(), args.data());
        std::perror(args.front());
        _exit(127);
    }
    close(output_ends[1]);
    close(input_ends[0]);
    output_ = output_ends[0];
    input_ = input_ends[1];
    if (pid_ < 0) {
        close(output_);
        close(input_);
        throw std::runtime_error("cannot start " + argv.front());
    }
}

ChildProcess::~ChildProcess() {
    Stop();
    close(output_);
    close(input_);
}

bool ChildProcess::WriteLine(const std::string& line) {
    const std::string text = line + "\n";
    return write(input_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

bool ChildProcess::ReadLine(std::string& line, std::chrono::milliseconds timeout) {
    const Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
        const std::size_t end = buffer_.find('\n');
        if (end != std::string::npos) {
            line = buffer_.substr(0, end);
            buffer_.erase(0, end + 1);
            return true;
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd readable{output_, POLLIN, 0};
        const int ready = left.count() > 0 ? poll(&readable, 1, static_cast<int>(left.count())) : 0;
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return false;
        }
        char chunk[4096];
        const ssize_t got = read(output_, chunk, sizeof chunk);
        if (got <= 0) {
            return false;
        }
        buffer_.append(chunk, static_cast<std::size_t>(got));
    }
}

void ChildProcess::Signal(int signal_number) const {
    if (!ended_) {
        kill(pid_, signal_number);
    }
}

int ChildProcess::Wait(std::chrono::milliseconds timeout) {
    const Clock::time_point deadline = Clock::now() + timeout;
    while (!ended_) {
        int status = 0;
        const pid_t ended = waitpid(pid_, &status, WNOHANG);
        if (ended == pid_) {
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

void ChildProcess::Stop() {
    Signal(SIGTERM);
    if (Wait(std::chrono::seconds(5)) == -1) {
        Signal(SIGKILL);
        Wait(std::chrono::seconds(5));
    }
}

}  // namespace vellumar::testing_support
