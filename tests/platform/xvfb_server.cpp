/*
 * Starts Xvfb as a child process, learns which display it took and ends it again. The constructor
 * forks, reads the display number from a pipe and then connects as a client until that succeeds,
 * so a constructed object names a display that has answered. A pid_ above zero means there is a
 * child to end and reap. Failures after the fork call Stop before throwing, because the destructor
 * does not run for an object whose constructor threw.
 */
#include "tests/platform/xvfb_server.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace vellumar::testing {

namespace {

constexpr auto kStartTimeout = std::chrono::seconds(10);
constexpr auto kStopTimeout = std::chrono::seconds(5);

// Xvfb writes its display number and a newline to the -displayfd pipe once it
// listens; an end of file before that means it died.
std::string ReadDisplayNumber(int fd) {
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    while (true) {
        // Worked out anew for each byte, so the ten seconds cover the whole number and not each
        // wait.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd readable{fd, POLLIN, 0};
        if (left.count() <= 0 || poll(&readable, 1, static_cast<int>(left.count())) <= 0) {
            throw std::runtime_error("Xvfb did not report a display number in time");
        }
        char c = 0;
        // One byte at a time, up to the newline: "99\n" takes three reads and returns "99".
        const ssize_t got = read(fd, &c, 1);
        if (got <= 0) {
            throw std::runtime_error("Xvfb ended before reporting a display number (is it installed?)");
        }
        if (c == '\n') {
            return number;
        }
        number += c;
    }
}

bool AcceptsClients(const std::string& display_name) {
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (Display* display = XOpenDisplay(display_name.c_str())) {
            XCloseDisplay(display);
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

}  // namespace

XvfbServer::XvfbServer(const std::vector<std::string>& extra_arguments) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) {
        throw std::runtime_error("cannot make a pipe for Xvfb");
    }
    // Only the read end closes on exec. The write end must stay open through execvp, since Xvfb is
    // told its number and writes to it.
    fcntl(pipe_fds[0], F_SETFD, FD_CLOEXEC);
    std::vector<std::string> arguments{"Xvfb",     "-displayfd", std::to_string(pipe_fds[1]),
                                       "-screen",  "0",          "1024x768x24",
                                       "-noreset", "-nolisten",  "tcp"};
    arguments.insert(arguments.end(), extra_arguments.begin(), extra_arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        // These pointers lead into the strings of arguments, which must not change from here until
        // the exec.
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    pid_ = fork();
    if (pid_ == 0) {
        execvp(argv[0], argv.data());
        // Reached only when execvp fails; _exit keeps the child from running the test process's
        // exit handlers or flushing its buffers.
        _exit(127);
    }
    // While the parent held this end open, the death of Xvfb would bring no end of file, only the
    // timeout.
    close(pipe_fds[1]);
    if (pid_ < 0) {
        close(pipe_fds[0]);
        throw std::runtime_error("cannot fork for Xvfb");
    }
    std::string number;
    try {
        number = ReadDisplayNumber(pipe_fds[0]);
    } catch (...) {
        close(pipe_fds[0]);
        Stop();
        throw;
    }
    close(pipe_fds[0]);
    display_name_ = ":" + number;
    if (!AcceptsClients(display_name_)) {
        Stop();
        throw std::runtime_error("Xvfb on " + display_name_ + " does not accept clients");
    }
}

XvfbServer::~XvfbServer() { Stop(); }

void XvfbServer::Stop() {
    if (pid_ <= 0) {
        return;
    }
    kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + kStopTimeout;
    // Zero means the child still runs; once it has ended, this same call reaps it.
    while (waitpid(pid_, nullptr, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Makes a second Stop, such as the destructor's after an explicit one, return without
    // signalling a PID that may belong to another process by then.
    pid_ = -1;
}

}  // namespace vellumar::testing
