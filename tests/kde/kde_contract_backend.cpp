// The contract over the KDE backend on the headless KWin with-kwin.sh started
// (two 1024x768 outputs side by side), this program granted fake input by a
// desktop entry. Run in the installed command line's place under the prefix
// with-kwin.sh --install made, the project's KWin effect serves it, and the
// backend reads the pointer.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/wayland/kde/kde_desktop.h"
#include "tests/wayland/watched_contract_backend.h"

namespace vellumar::testing {
namespace {

bool RunsAsInstalledProgram() {
    const char* prefix = std::getenv("VELLUMAR_PREFIX");
    return prefix != nullptr && std::filesystem::read_symlink("/proc/self/exe") ==
                                    std::filesystem::path(prefix) / "bin/vellumar10-cli";
}

// The primary output, at the layout's origin, the second right of it.
constexpr ScreenSize kScreen{1024, 768};
constexpr ScreenSize kLayout{2 * kScreen.width, kScreen.height};

class KdeContractBackend final : public WatchedContractBackend {
public:
    KdeContractBackend()
        : WatchedContractBackend({"output Virtual-0 0 0 1024 768", "output Virtual-1 1024 0 1024 768"},
                                 &OpenKdeDesktop) {}

    std::string ExpectedName() const override { return "KDE"; }
    DesktopAbilities ExpectedAbilities() const override {
        return {.reads_keys = false,
                .watches_escape = true,
                .stops_when_taken_back = true,
                .drops_release_of_up_button = false};
    }
    // Where the test runs the installed program, whose KWin effect serves it.
    bool ExpectsReader() const override { return RunsAsInstalledProgram(); }
    ScreenSize ExpectedScreen() const override { return kScreen; }
    // A target beyond every output goes to the nearest output's nearest pixel.
    Pixel Lands(Pixel target) const override {
        return {std::clamp(target.x, 0, kLayout.width - 1), std::clamp(target.y, 0, kLayout.height - 1)};
    }
    ::testing::AssertionResult HoldKey(Key, bool) override {
        return ::testing::AssertionFailure() << "the KDE backend reads Escape only during a replay";
    }
};

INSTANTIATE_TEST_SUITE_P(Backends, DesktopContractTest, ::testing::Values(MakerOf<KdeContractBackend>("kde")),
                         DesktopContractTest::TestName);

}  // namespace
}  // namespace vellumar::testing
