// The contract over the wlroots backend on the headless sway with-sway.sh
// started.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/wayland/wlroots/open_wlroots_desktop.h"
#include "tests/wayland/watched_contract_backend.h"

namespace vellumar::testing {
namespace {

// The one output with-sway.sh makes, at the layout's origin.
constexpr ScreenSize kScreen{1024, 768};

std::vector<std::string> SwayOutputLines() {
    const char* output = std::getenv("VELLUMAR_SWAY_OUTPUT");
    if (output == nullptr) {
        ADD_FAILURE() << "VELLUMAR_SWAY_OUTPUT is not set: run under with-sway.sh";
        return {"output (unnamed)"};
    }
    return {"output " + std::string(output) + " 0 0 1024 768"};
}

class WlrootsContractBackend final : public WatchedContractBackend {
public:
    WlrootsContractBackend() : WatchedContractBackend(SwayOutputLines(), &OpenWlrootsDesktop) {}

    std::string ExpectedName() const override { return "wlroots"; }
    DesktopAbilities ExpectedAbilities() const override {
        return {.reads_keys = false, .watches_escape = false, .drops_release_of_up_button = false};
    }
    bool ExpectsReader() const override { return false; }
    ScreenSize ExpectedScreen() const override { return kScreen; }
    // The compositor pulls a target outside every output onto the nearest.
    Pixel Lands(Pixel target) const override {
        return {std::clamp(target.x, 0, kScreen.width - 1), std::clamp(target.y, 0, kScreen.height - 1)};
    }
    ::testing::AssertionResult HoldKey(Key, bool) override {
        return ::testing::AssertionFailure() << "the wlroots backend reads no keys";
    }
};

INSTANTIATE_TEST_SUITE_P(Backends, DesktopContractTest,
                         ::testing::Values(MakerOf<WlrootsContractBackend>("wlroots")),
                         DesktopContractTest::TestName);

}  // namespace
}  // namespace vellumar::testing
