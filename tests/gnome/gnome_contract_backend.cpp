// The contract over the GNOME backend on the headless mutter the test runs
// on, watched from outside by the pointer-logging window over the whole
// monitor. What the monitor stream reports is GnomeInjection's.
#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "tests/gnome/eventually.h"
#include "tests/gnome/gnome_fixture.h"
#include "tests/platform/desktop_contract.h"

namespace vellumar::testing {
namespace {

using namespace std::chrono_literals;

// The monitor with-headless-mutter.sh gives mutter.
constexpr ScreenSize kScreen{1024, 768};
// mutter delivers within a frame or two; a loaded machine may take longer.
constexpr auto kSeenTimeout = 3s;

// The pointer and buttons as the window's events have shown them so far.
struct WindowView {
    std::optional<Pixel> position;
    bool left = false;
    bool right = false;

    void Take(const PointerSeen& seen) {
        if (seen.kind == "leave" || seen.kind == "no pointer") {
            position.reset();
        } else {
            position = seen.at;
        }
        if (!seen.button.empty()) {
            (seen.button == "left" ? left : right) = seen.kind == "press";
        }
    }

    bool Shows(const ExpectedPointer& expected) const {
        return (!expected.position || position == expected.position) && left == expected.left &&
               right == expected.right;
    }
};

class GnomeContractBackend final : public ContractBackend {
public:
    GnomeContractBackend() {
        std::string failure;
        desktop_ = OpenSeenBy(window_, failure);
        if (desktop_ == nullptr) ADD_FAILURE() << failure;
    }

    Desktop& Subject() override { return *desktop_; }
    std::string ExpectedName() const override { return "GNOME"; }
    DesktopAbilities ExpectedAbilities() const override {
        return {.reads_keys = false,
                .watches_escape = false,
                .stops_when_taken_back = true,
                .drops_release_of_up_button = false};
    }
    // Headless mutter has no GNOME Shell, so no extension reads for it.
    bool ExpectsReader() const override { return false; }
    ScreenSize ExpectedScreen() const override { return kScreen; }
    // The compositor keeps the pointer on the monitor.
    Pixel Lands(Pixel target) const override {
        return {std::clamp(target.x, 0, kScreen.width - 1), std::clamp(target.y, 0, kScreen.height - 1)};
    }
    bool HasOutsideView() const override { return true; }
    ::testing::AssertionResult SeenFromOutside(const ExpectedPointer& expected) override {
        if (Eventually([&] { return TakeEvents().Shows(expected); }, kSeenTimeout)) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure()
               << "the window sees the pointer "
               << (view_.position
                       ? std::to_string(view_.position->x) + "," + std::to_string(view_.position->y)
                       : std::string("nowhere"))
               << (view_.left ? ", left held" : "") << (view_.right ? ", right held" : "");
    }
    ::testing::AssertionResult HoldKey(Key, bool) override {
        return ::testing::AssertionFailure() << "the GNOME backend reads no keys";
    }

    bool Opened() const { return desktop_ != nullptr; }

private:
    const WindowView& TakeEvents() {
        for (const PointerSeen& seen : window_.Events(taken_)) {
            view_.Take(seen);
            ++taken_;
        }
        return view_;
    }

    PointerLogWindow window_;
    WindowView view_;
    std::size_t taken_ = 0;
    std::unique_ptr<GnomeDesktop> desktop_;
};

INSTANTIATE_TEST_SUITE_P(Backends, DesktopContractTest,
                         ::testing::Values(MakerOf<GnomeContractBackend>("GNOME")),
                         DesktopContractTest::TestName);

}  // namespace
}  // namespace vellumar::testing
