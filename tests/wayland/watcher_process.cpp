/*
 * Runs the watcher program as a child process and turns each line it writes into a WatchedEvent.
 * Next is the one place that reads and records lines; WaitFor and TakeFor go through it, so events
 * they pass over still reach the history that PointerOutput searches.
 */
#include "tests/wayland/watcher_process.h"

#include <algorithm>
#include <sstream>

namespace vellumar::testing {

namespace {

using Clock = std::chrono::steady_clock;

WatchedEvent Parse(const std::string& line) {
    WatchedEvent event;
    event.line = line;
    std::istringstream fields(line);
    fields >> event.kind;
    if (event.kind == "output") {
        fields >> event.name >> event.x >> event.y >> event.width >> event.height;
    } else if (event.kind == "output-gone" || event.kind == "pointer") {
        fields >> event.name;
    } else {
        // A motion line has no name and "end" has no fields at all; what is missing keeps its
        // default.
        fields >> event.x >> event.y >> event.button >> event.microseconds >> event.name;
    }
    return event;
}

}  // namespace

bool WatchedEvent::IsPositionAt(std::int32_t at_x, std::int32_t at_y) const {
    return IsPosition() && x == std::to_string(at_x) && y == std::to_string(at_y);
}

WatcherProcess::WatcherProcess() : process_({WATCHER_PROGRAM, "--timeout", "100"}) {}

std::optional<WatchedEvent> WatcherProcess::Next(std::chrono::milliseconds timeout) {
    std::string line;
    if (!process_.ReadLine(line, timeout)) {
        return std::nullopt;
    }
    history_.push_back(Parse(line));
    // Returned as a copy, since a later push_back may move the stored events.
    return history_.back();
}

std::optional<WatchedEvent> WatcherProcess::WaitFor(const std::function<bool(const WatchedEvent&)>& wanted,
                                                    std::chrono::milliseconds timeout) {
    const Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
        // Rounded up, so a remainder under a millisecond still counts as 1 ms, not as expired.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return std::nullopt;
        }
        std::optional<WatchedEvent> event = Next(left);
        if (!event || wanted(*event)) {
            return event;
        }
    }
}

// The newest enter or leave decides: leave WL-1 followed by enter WL-2 gives WL-2.
std::string WatcherProcess::PointerOutput() const {
    const auto last = std::find_if(history_.rbegin(), history_.rend(), [](const WatchedEvent& e) {
        return e.kind == "enter" || e.kind == "leave";
    });
    return last != history_.rend() && last->kind == "enter" ? last->name : std::string();
}

void WatcherProcess::TakeFor(std::chrono::milliseconds time) {
    WaitFor([](const WatchedEvent&) { return false; }, time);
}

}  // namespace vellumar::testing
