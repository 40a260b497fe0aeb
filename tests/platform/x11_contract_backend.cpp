// The contract over the simulated desktop and over X11 on a throwaway Xvfb of
// each test's own, watched from outside with xdotool and a second client's
// window.
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "platform/x11/x11_desktop.h"
#include "tests/platform/button_watcher.h"
#include "tests/platform/desktop_contract.h"
#include "tests/platform/x_clients.h"
#include "tests/platform/xvfb_server.h"

namespace vellumar::testing {
namespace {

// XvfbServer's one screen, without monitors of its own.
constexpr ScreenSize kScreen{1024, 768};

const char* KeysymOf(Key key) {
    switch (key) {
        case Key::Escape: return "Escape";
        case Key::Shift: return "Shift_L";
        case Key::Control: return "Control_L";
    }
    return "";
}

class X11ContractBackend final : public ContractBackend {
public:
    X11ContractBackend() {
        setenv("DISPLAY", server_.DisplayName().c_str(), 1);
        std::string why_not;
        desktop_ = X11Desktop::Open(server_.DisplayName().c_str(), why_not);
        if (desktop_ == nullptr) {
            ADD_FAILURE() << why_not;
        }
    }

    Desktop& Subject() override { return *desktop_; }
    std::string ExpectedName() const override { return "X11"; }
    DesktopAbilities ExpectedAbilities() const override {
        return {.reads_keys = true, .watches_escape = true};
    }
    bool ExpectsReader() const override { return true; }
    ScreenSize ExpectedScreen() const override { return kScreen; }
    // The server keeps the pointer on the screen.
    Pixel Lands(Pixel target) const override {
        return {std::clamp(target.x, 0, kScreen.width - 1), std::clamp(target.y, 0, kScreen.height - 1)};
    }
    bool HasOutsideView() const override { return true; }
    // Other X clients: xdotool sees where the pointer is, and a window over
    // the whole screen the buttons' events.
    ::testing::AssertionResult SeenFromOutside(const ExpectedPointer& expected) override {
        if (!watcher_.AwaitHeld(expected.left, expected.right)) {
            return ::testing::AssertionFailure() << "another client's window sees other buttons held";
        }
        if (!expected.position) {
            return ::testing::AssertionSuccess();
        }
        const std::optional<RootPoint> root = PointerSeenByXdotool();
        if (!root) {
            return ::testing::AssertionFailure() << "xdotool could not tell where the pointer is";
        }
        if (Pixel{root->x, root->y} != *expected.position) {
            return ::testing::AssertionFailure()
                   << "xdotool sees the pointer at " << root->x << "," << root->y;
        }
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult HoldKey(Key key, bool down) override {
        return RunShell(std::string("xdotool ") + (down ? "keydown " : "keyup ") + KeysymOf(key));
    }

    bool Opened() const { return desktop_ != nullptr; }

private:
    XvfbServer server_;
    std::unique_ptr<X11Desktop> desktop_;
    ButtonWatcher watcher_{server_.DisplayName()};
};

INSTANTIATE_TEST_SUITE_P(Backends, DesktopContractTest,
                         ::testing::Values(SimulatedBackend(), MakerOf<X11ContractBackend>("X11")),
                         DesktopContractTest::TestName);

}  // namespace
}  // namespace vellumar::testing
