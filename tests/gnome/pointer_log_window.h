#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/desktop.h"
#include "tests/support/child_process.h"

namespace vellumar::testing {

// What the window's pointer saw, one line of pointer_log_client.
struct PointerSeen {
    // "enter", "leave", "motion", "press", "release"
    std::string kind;
    // "left" or "right" for presses and releases, else empty.
    std::string button;
    Pixel at;

    friend bool operator==(const PointerSeen&, const PointerSeen&) = default;
};

std::string Describe(const PointerSeen& seen);

// A fullscreen window on the compositor's monitor that logs its pointer: the
// second client a test watches a replay through.
class PointerLogWindow {
public:
    // Starts the client and waits until its window is shown.
    PointerLogWindow();

    // The events from index from on, once one matching wanted has come;
    // nothing when none came within the timeout.
    std::optional<std::size_t> Await(const PointerSeen& wanted, std::chrono::milliseconds timeout,
                                     std::size_t from = 0);
    // The same for the pointer entering or moving at this pixel.
    std::optional<std::size_t> AwaitAt(Pixel at, std::chrono::milliseconds timeout, std::size_t from = 0);
    // The events from index from on.
    std::vector<PointerSeen> Events(std::size_t from = 0);
    // Whether, after all events so far, the given button is held.
    bool Held(const std::string& button);
    std::size_t Count() { return Events().size(); }
    // Each motion (and enter) from index from on, with when the window read
    // it in microseconds of CLOCK_MONOTONIC.
    std::vector<std::pair<Pixel, std::int64_t>> TimedMotions(std::size_t from = 0);

private:
    std::optional<std::size_t> AwaitEvent(const std::function<bool(const PointerSeen&)>& matches,
                                          std::chrono::milliseconds timeout, std::size_t from);

    ChildProcess client_;
};

}  // namespace vellumar::testing
