// The contract over the wlroots backend on the headless sway with-sway.sh
// started, watched from outside by wayland_pointer_watcher, another client
// whose surface covers the output.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "platform/wayland/wlroots/open_wlroots_desktop.h"
#include "tests/platform/desktop_contract.h"
#include "tests/wayland/watcher_process.h"

namespace vellumar::testing {
namespace {

// The one output with-sway.sh makes, at the layout's origin.
constexpr ScreenSize kScreen{1024, 768};
constexpr std::chrono::seconds kSeenTimeout{5};

// The pointer and buttons as the watcher's events have shown them so far.
struct WatchedPointer {
    std::optional<WatchedEvent> position;
    bool left = false;
    bool right = false;

    void Take(const WatchedEvent& event) {
        if (event.kind == "leave") {
            position.reset();
        } else if (event.IsPosition() || event.kind == "press" || event.kind == "release") {
            position = event;
        }
        if (event.kind == "press" || event.kind == "release") {
            (event.button == 1 ? left : right) = event.kind == "press";
        }
    }

    bool Shows(const ExpectedPointer& expected) const {
        const bool at =
            !expected.position || (position && position->x == std::to_string(expected.position->x) &&
                                   position->y == std::to_string(expected.position->y));
        return at && left == expected.left && right == expected.right;
    }
};

class WlrootsContractBackend final : public ContractBackend {
public:
    WlrootsContractBackend() {
        // The watcher's surface is on the output, and the seat has the
        // backend's pointer, before the first move.
        const char* output = std::getenv("VELLUMAR_SWAY_OUTPUT");
        if (output == nullptr) {
            ADD_FAILURE() << "VELLUMAR_SWAY_OUTPUT is not set: run under with-sway.sh";
            return;
        }
        const std::string shown = "output " + std::string(output) + " 0 0 1024 768";
        if (!watcher_.WaitFor([&](const WatchedEvent& e) { return e.line == shown; })) {
            ADD_FAILURE() << "the watcher did not show " << shown;
            return;
        }
        std::string why_not;
        desktop_ = OpenWlrootsDesktop(why_not);
        if (desktop_ == nullptr) {
            ADD_FAILURE() << why_not;
            return;
        }
        if (!watcher_.WaitFor([](const WatchedEvent& e) { return e.line == "pointer on"; })) {
            ADD_FAILURE() << "the seat got no pointer";
            desktop_.reset();
        }
    }

    Desktop& Subject() override { return *desktop_; }
    std::string ExpectedName() const override { return "wlroots"; }
    DesktopAbilities ExpectedAbilities() const override {
        return {.reads_pointer = false, .reads_keys = false, .drops_release_of_up_button = false};
    }
    ScreenSize ExpectedScreen() const override { return kScreen; }
    // The compositor pulls a target outside every output onto the nearest.
    Pixel Lands(Pixel target) const override {
        return {std::clamp(target.x, 0, kScreen.width - 1), std::clamp(target.y, 0, kScreen.height - 1)};
    }
    bool HasOutsideView() const override { return true; }
    // Takes what has come first, so an event still on its way is not
    // mistaken for the state before it.
    ::testing::AssertionResult SeenFromOutside(const ExpectedPointer& expected) override {
        while (const std::optional<WatchedEvent> event = watcher_.Next(std::chrono::milliseconds(0))) {
            seen_.Take(*event);
        }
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
    ::testing::AssertionResult HoldKey(Key, bool) override {
        return ::testing::AssertionFailure() << "the wlroots backend reads no keys";
    }

    bool Opened() const { return desktop_ != nullptr; }

private:
    WatcherProcess watcher_;
    WatchedPointer seen_;
    std::unique_ptr<Desktop> desktop_;
};

INSTANTIATE_TEST_SUITE_P(Backends, DesktopContractTest,
                         ::testing::Values(MakerOf<WlrootsContractBackend>("wlroots")),
                         DesktopContractTest::TestName);

}  // namespace
}  // namespace vellumar::testing
