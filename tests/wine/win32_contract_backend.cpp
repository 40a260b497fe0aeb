// The contract over the simulated desktop and over Win32, run under Wine on a
// throwaway X server, whose one screen is Wine's whole desktop.
#include <algorithm>
#include <memory>

#include "platform/win32/win32_desktop.h"
#include "tests/platform/desktop_contract.h"

#include "platform/win32/windows_api.h"

namespace vellumar::testing {
namespace {

// The screen the test command gives the X server (tests/wine/CMakeLists.txt).
constexpr ScreenSize kScreen{1024, 768};

WORD VirtualKeyOf(Key key) {
    switch (key) {
        case Key::Escape: return VK_ESCAPE;
        case Key::Shift: return VK_LSHIFT;
        case Key::Control: return VK_LCONTROL;
    }
    return 0;
}

class Win32ContractBackend final : public ContractBackend {
public:
    Desktop& Subject() override { return desktop_; }
    std::string ExpectedName() const override { return "Win32"; }
    DesktopAbilities ExpectedAbilities() const override {
        return {.reads_keys = true, .watches_escape = true};
    }
    bool ExpectsReader() const override { return true; }
    ScreenSize ExpectedScreen() const override { return kScreen; }
    // Windows keeps the pointer on the desktop.
    Pixel Lands(Pixel target) const override {
        return {std::clamp(target.x, 0, kScreen.width - 1), std::clamp(target.y, 0, kScreen.height - 1)};
    }
    bool HasOutsideView() const override { return false; }
    ::testing::AssertionResult SeenFromOutside(const ExpectedPointer&) override {
        return ::testing::AssertionFailure() << "under Wine no second client sees Windows' pointer";
    }
    ::testing::AssertionResult HoldKey(Key key, bool down) override {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = VirtualKeyOf(key);
        input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
        if (::SendInput(1, &input, sizeof input) != 1) {
            return ::testing::AssertionFailure() << "SendInput took no key event";
        }
        return ::testing::AssertionSuccess();
    }

private:
    Win32Desktop desktop_;
};

BackendMaker Win32Backend() {
    return {"Win32", [] { return std::make_unique<Win32ContractBackend>(); }};
}

INSTANTIATE_TEST_SUITE_P(Backends, DesktopContractTest, ::testing::Values(SimulatedBackend(), Win32Backend()),
                         DesktopContractTest::TestName);

}  // namespace
}  // namespace vellumar::testing
