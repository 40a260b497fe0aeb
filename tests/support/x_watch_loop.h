#pragma once

#include <csignal>
#include <cstdint>
#include <functional>

struct _XDisplay;

namespace vellumar::testing {

// CLOCK_MONOTONIC in microseconds: the stamp the watchers print, comparable
// across processes.
std::int64_t MonotonicMicroseconds();

// The main loop of a watcher process: SIGTERM and SIGINT end it, taken from
// construction on, so a stop sent right after the watcher says it is ready is
// never lost.
class XWatchLoop {
public:
    XWatchLoop();

    // Calls take_events at once and whenever the connection has something to
    // read, until a stop signal or the timeout; then once more after a round
    // trip, since what the server sent before the stop belongs to the run.
    // False if waiting failed.
    bool Run(_XDisplay* display, double timeout_seconds, const std::function<void()>& take_events);

private:
    // The signal mask for ppoll: the one from before construction, with the
    // stop signals let through. Outside ppoll they stay blocked, so one
    // arriving between the flag test and the wait still wakes the wait instead
    // of being noticed only at the next event.
    sigset_t waiting_mask_;
};

}  // namespace vellumar::testing
