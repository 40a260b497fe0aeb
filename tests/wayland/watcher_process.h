#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace vellumar::testing {

// One line of wayland_pointer_watcher: the kind first, then for pointer
// events X, Y (as the watcher wrote them, so a fraction shows), the button
// and the time; for "output" lines the name and rectangle.
struct WatchedEvent {
    std::string kind;
    std::string x;
    std::string y;
    int button = 0;
    std::int64_t microseconds = 0;
    // The output of enter, leave, output and output-gone lines; "on" or
    // "off" for pointer lines.
    std::string name;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::string line;

    // Whether this is a pointer position (enter or motion) at layout pixel x, y.
    bool IsPositionAt(std::int32_t at_x, std::int32_t at_y) const;
    bool IsPosition() const { return kind == "enter" || kind == "motion"; }
};

// The watcher client, running on the compositor the test drives, with every
// line it has written so far.
class WatcherProcess {
public:
    WatcherProcess();

    // The next event not yet taken, waiting at most the timeout.
    std::optional<WatchedEvent> Next(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Takes events until one matches, at most the timeout in all; the events
    // passed over stay in History.
    std::optional<WatchedEvent> WaitFor(const std::function<bool(const WatchedEvent&)>& wanted,
                                        std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Takes the events that come within the time, all of them.
    void TakeFor(std::chrono::milliseconds time);

    const std::vector<WatchedEvent>& History() const { return history_; }
    // The output whose surface the pointer is on after the events taken so
    // far; empty when it has left all.
    std::string PointerOutput() const;

    void Stop() { process_.Stop(); }

private:
    ChildProcess process_;
    std::vector<WatchedEvent> history_;
};

}  // namespace vellumar::testing
