#include "tests/gnome/gnome_fixture.h"

#include <chrono>

#include "tests/gnome/eventually.h"

namespace vellumar::testing {

namespace {

using namespace std::chrono_literals;

// mutter delivers an event within a frame or two; a loaded machine may take
// longer, never this long.
constexpr auto kSeenTimeout = 3s;

}  // namespace

PointerEvent MoveTo(std::int32_t x, std::int32_t y, ButtonAction left, ButtonAction right) {
    return PointerEvent{Pixel{x, y}, left, right};
}

std::unique_ptr<GnomeDesktop> OpenSeenBy(PointerLogWindow& window, std::string& failure) {
    std::unique_ptr<GnomeDesktop> desktop = GnomeDesktop::Open(failure);
    if (desktop == nullptr) return nullptr;
    // The session's virtual pointer, and with it the seat's pointer for the
    // window, appears with the first motion; the window binds its pointer
    // only then and may miss that motion. mutter may also show the window a
    // moment before it puts it over the whole monitor. So the pointer is
    // nudged until the window sees it at the very pixel it was put on.
    for (int attempt = 0; attempt < 30; ++attempt) {
        const Pixel nudge{2 + attempt % 2, 3};
        desktop->PlacePointer(nudge);
        if (window.AwaitAt(nudge, 100ms)) return desktop;
    }
    failure = "the window never saw the pointer where it was put";
    return nullptr;
}

void GnomeDesktopTest::SetUp() {
    window_ = std::make_unique<PointerLogWindow>();
    BeforeOpen();
    std::string failure;
    desktop_ = OpenSeenBy(*window_, failure);
    ASSERT_NE(desktop_, nullptr) << failure;
}

void GnomeDesktopTest::TearDown() {
    // The releases a case ended with may still be on their way.
    const auto both_up = [this] { return !window_->Held("left") && !window_->Held("right"); };
    if (!Eventually(both_up, kSeenTimeout)) {
        ADD_FAILURE() << "a button was left held";
        if (desktop_ != nullptr) {
            EXPECT_TRUE(
                desktop_->Inject(PointerEvent{std::nullopt, ButtonAction::Release, ButtonAction::Release})
                    .ok());
        }
    }
    desktop_.reset();
    window_.reset();
}

void GnomeDesktopTest::InjectOk(const PointerEvent& event) {
    const InjectionResult result = desktop_->Inject(event);
    EXPECT_TRUE(result.ok()) << result.failure;
}

std::size_t GnomeDesktopTest::ExpectSeen(const PointerSeen& wanted, std::size_t from) {
    const auto index = window_->Await(wanted, kSeenTimeout, from);
    if (!index) {
        std::string seen;
        for (const PointerSeen& event : window_->Events()) seen += "\n  " + Describe(event);
        ADD_FAILURE() << "the window did not see " << Describe(wanted) << "; it saw:" << seen;
        return from;
    }
    return *index + 1;
}

}  // namespace vellumar::testing
