/*
 * Drives a desktop backend while a separate watcher process reports what the compositor delivers.
 * The constructor waits for the outputs, opens the desktop, then waits for the seat's pointer, and
 * a failure at any step leaves desktop_ null. SeenFromOutside then feeds watcher events into seen_
 * until it matches the expectation or time runs out.
 */
#include "tests/wayland/watched_contract_backend.h"

#include <algorithm>
#include <utility>

namespace vellumar::testing {

namespace {

constexpr std::chrono::seconds kSeenTimeout{5};

}  // namespace

void WatchedPointer::Take(const WatchedEvent& event) {
    if (event.kind == "leave") {
        // Leaving a surface makes the position unknown but keeps the button flags, which change
        // only on press and release.
        position.reset();
    } else if (event.IsPosition() || event.kind == "press" || event.kind == "release") {
        position = event;
    }
    if (event.kind == "press" || event.kind == "release") {
        (event.button == 1 ? left : right) = event.kind == "press";
    }
}

// An expectation without a position accepts any. Coordinates are compared as text, so a pointer at
// "10.50000000" does not pass for 10.
bool WatchedPointer::Shows(const ExpectedPointer& expected) const {
    const bool at = !expected.position || (position && position->x == std::to_string(expected.position->x) &&
                                           position->y == std::to_string(expected.position->y));
    return at && left == expected.left && right == expected.right;
}

WatchedContractBackend::WatchedContractBackend(std::vector<std::string> output_lines, Opener open) {
    while (!output_lines.empty()) {
        const auto shown = [&](const WatchedEvent& e) {
            // Any line still outstanding will do: waiting for them in list order would consume and
            // lose those that arrive earlier.
            return std::find(output_lines.begin(), output_lines.end(), e.line) != output_lines.end();
        };
        const std::optional<WatchedEvent> output = watcher_.WaitFor(shown);
        if (!output) {
            ADD_FAILURE() << "the watcher did not show " << output_lines.front();
            return;
        }
        std::erase(output_lines, output->line);
    }
    std::string why_not;
    desktop_ = open(why_not);
    if (desktop_ == nullptr) {
        ADD_FAILURE() << why_not;
        return;
    }
    if (!watcher_.WaitFor([](const WatchedEvent& e) { return e.line == "pointer on"; })) {
        ADD_FAILURE() << "the seat got no pointer";
        // Makes Opened() false, as after the other failures.
        desktop_.reset();
    }
}

::testing::AssertionResult WatchedContractBackend::SeenFromOutside(const ExpectedPointer& expected) {
    while (const std::optional<WatchedEvent> event = watcher_.Next(std::chrono::milliseconds(0))) {
        seen_.Take(*event);
    }
    // One deadline covers all the events, so a stream of wrong ones cannot prolong the wait.
    const auto deadline = std::chrono::steady_clock::now() + kSeenTimeout;
    while (!seen_.Shows(expected)) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        const std::optional<WatchedEvent> event =
            left.count() > 0 ? watcher_.Next(left) : std::optional<WatchedEvent>();
        if (!event) {
            return ::testing::AssertionFailure()
                   << "the watcher's last pointer event: "
                   << (seen_.position ? seen_.position->line : std::string("none"))
                   << (seen_.left ? ", left held" : "") << (seen_.right ? ", right held" : "");
        }
        seen_.Take(*event);
    }
    return ::testing::AssertionSuccess();
}

}  // namespace vellumar::testing
