/*
 * Runs a caller's event handler against an X connection until SIGTERM, SIGINT or a deadline ends
 * the wait. The constructor blocks both signals and keeps a mask that admits them only inside
 * ppoll, where the handler sets a process-wide flag that the loop tests. The flag is never cleared
 * here, so a Run that begins after a stop takes events once and returns.
 */
#include "tests/support/x_watch_loop.h"

#include <X11/Xlib.h>
#include <poll.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace vellumar::testing {

namespace {

volatile std::sig_atomic_t stop_requested = 0;

void RequestStop(int) { stop_requested = 1; }

}  // namespace

std::int64_t MonotonicMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t{now.tv_sec} * 1'000'000 + now.tv_nsec / 1'000;
}

XWatchLoop::XWatchLoop() {
    struct sigaction action {};
    action.sa_handler = RequestStop;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGTERM);
    sigaddset(&stop_signals, SIGINT);
    sigprocmask(SIG_BLOCK, &stop_signals, &waiting_mask_);
    sigdelset(&waiting_mask_, SIGTERM);
    sigdelset(&waiting_mask_, SIGINT);
}

bool XWatchLoop::Run(Display* display, double timeout_seconds, const std::function<void()>& take_events) {
    const std::int64_t deadline = MonotonicMicroseconds() + static_cast<std::int64_t>(timeout_seconds * 1e6);
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    bool waited = true;
    while (stop_requested == 0) {
        // Drained before the wait, because Xlib may already hold events in its queue, which ppoll
        // on the socket would not report.
        take_events();
        const std::int64_t left_us = deadline - MonotonicMicroseconds();
        if (left_us <= 0) {
            break;
        }
        // 2,500,000 us left become 2 s and 500,000,000 ns.
        const timespec wait{static_cast<time_t>(left_us / 1'000'000),
                            static_cast<long>(left_us % 1'000'000 * 1000)};
        if (ppoll(&connection, 1, &wait, &waiting_mask_) < 0 && errno != EINTR) {
            std::fprintf(stderr, "ppoll: %s\n", std::strerror(errno));
            waited = false;
            break;
        }
    }
    XSync(display, False);
    take_events();
    return waited;
}

}  // namespace vellumar::testing
