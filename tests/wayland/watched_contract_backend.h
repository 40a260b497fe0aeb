#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/platform/desktop_contract.h"
#include "tests/wayland/watcher_process.h"

namespace vellumar::testing {

// The pointer and buttons as the watcher's events have shown them so far.
struct WatchedPointer {
    std::optional<WatchedEvent> position;
    bool left = false;
    bool right = false;

    void Take(const WatchedEvent& event);
    bool Shows(const ExpectedPointer& expected) const;
};

// A contract backend on a Wayland compositor, watched from outside by
// wayland_pointer_watcher, another client whose surfaces cover every output.
// Once the watcher shows the outputs, the desktop opens, and the seat has the
// desktop's pointer before the first move.
class WatchedContractBackend : public ContractBackend {
public:
    using Opener = std::unique_ptr<Desktop> (*)(std::string& why_not);

    Desktop& Subject() override { return *desktop_; }
    bool HasOutsideView() const override { return true; }
    // Takes what has come first, so an event still on its way is not
    // mistaken for the state before it.
    ::testing::AssertionResult SeenFromOutside(const ExpectedPointer& expected) override;

    bool Opened() const { return desktop_ != nullptr; }

protected:
    // output_lines: the watcher's "output" lines, one an output, in any order.
    WatchedContractBackend(std::vector<std::string> output_lines, Opener open);

private:
    WatcherProcess watcher_;
    WatchedPointer seen_;
    std::unique_ptr<Desktop> desktop_;
};

}  // namespace vellumar::testing
