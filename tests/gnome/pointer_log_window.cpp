/*
 * Runs the logging client as a child process and turns its output lines into events a test can
 * wait for or list. Lines are parsed again on each call, so the child's line log is the one state
 * the methods share. Event indexes leave out the opening "mapped" line, and a count taken before
 * an action can serve as the start index for a later wait.
 */
#include "tests/gnome/pointer_log_window.h"

#include <sstream>
#include <stdexcept>

namespace vellumar::testing {

namespace {

using namespace std::chrono_literals;

bool IsEvent(const std::string& line) { return line.rfind("mapped", 0) != 0; }

PointerSeen Parse(const std::string& line) {
    std::istringstream words(line);
    PointerSeen seen;
    words >> seen.kind;
    if (seen.kind == "no") return PointerSeen{"no pointer", "", {}};
    // The button's name stands before the coordinates and must be taken first: "press left 10 20"
    // gives left at 10, 20.
    if (seen.kind == "press" || seen.kind == "release") words >> seen.button;
    words >> seen.at.x >> seen.at.y;
    return seen;
}

}  // namespace

std::string Describe(const PointerSeen& seen) {
    return seen.kind + (seen.button.empty() ? "" : " " + seen.button) + " " + std::to_string(seen.at.x) +
           " " + std::to_string(seen.at.y);
}

PointerLogWindow::PointerLogWindow() : client_({POINTER_LOG_CLIENT}) {
    if (!client_.AwaitLine([](const std::string& line) { return line.rfind("mapped", 0) == 0; }, 10s)) {
        throw std::runtime_error("the pointer log window was not shown within ten seconds");
    }
}

std::optional<std::size_t> PointerLogWindow::Await(const PointerSeen& wanted,
                                                   std::chrono::milliseconds timeout, std::size_t from) {
    return AwaitEvent([&](const PointerSeen& seen) { return seen == wanted; }, timeout, from);
}

std::optional<std::size_t> PointerLogWindow::AwaitAt(Pixel at, std::chrono::milliseconds timeout,
                                                     std::size_t from) {
    return AwaitEvent(
        [&](const PointerSeen& seen) {
            // A pointer that arrives over the window is reported as an enter, with no motion
            // needed at that pixel.
            return (seen.kind == "enter" || seen.kind == "motion") && seen.at == at;
        },
        timeout, from);
}

std::optional<std::size_t> PointerLogWindow::AwaitEvent(
    const std::function<bool(const PointerSeen&)>& matches, std::chrono::milliseconds timeout,
    std::size_t from) {
    // Lines and events differ by the one "mapped" line at the start.
    const auto line = client_.AwaitLine(
        [&](const std::string& text) { return IsEvent(text) && matches(Parse(text)); }, timeout, from + 1);
    if (!line) return std::nullopt;
    return *line - 1;
}

std::vector<PointerSeen> PointerLogWindow::Events(std::size_t from) {
    std::vector<PointerSeen> events;
    // Lines and events differ by the one "mapped" line at the start.
    for (const std::string& line : client_.Lines(from + 1)) {
        if (IsEvent(line)) events.push_back(Parse(line));
    }
    return events;
}

std::vector<std::pair<Pixel, std::int64_t>> PointerLogWindow::TimedMotions(std::size_t from) {
    std::vector<std::pair<Pixel, std::int64_t>> times;
    std::size_t index = 0;
    for (const std::string& line : client_.Lines()) {
        if (!IsEvent(line)) continue;
        std::istringstream words(line);
        std::string kind;
        Pixel at;
        std::int64_t microseconds = 0;
        // The index advances on every event, also those not returned, so from means the same as in
        // Events. Lines without two numbers after the first word, such as "leave" or "press left
        // 10 20", fail the extraction and are dropped.
        if (index++ >= from && words >> kind >> at.x >> at.y >> microseconds &&
            (kind == "motion" || kind == "enter"))
            times.emplace_back(at, microseconds);
    }
    return times;
}

bool PointerLogWindow::Held(const std::string& button) {
    bool held = false;
    for (const PointerSeen& seen : Events()) {
        // The last event naming the button decides; motions between a press and its release carry
        // no button and change nothing.
        if (seen.button == button) held = seen.kind == "press";
    }
    return held;
}

}  // namespace vellumar::testing
