#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/wayland/gnome/gnome_desktop.h"
#include "tests/gnome/eventually.h"

namespace vellumar::testing {
namespace {

using namespace std::chrono_literals;

// Runs on headless GNOME Shell with the extension, which allows this test
// program; the backend itself is the hand. No window watches: the Shell
// starts in its overview, which takes the pointer's events from windows, and
// what counts here is what the extension reads.
class GnomeShellReading : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why_not;
        desktop_ = GnomeDesktop::Open(why_not);
        ASSERT_NE(desktop_, nullptr) << why_not;
    }

    void InjectOk(const PointerEvent& event) {
        const InjectionResult result = desktop_->Inject(event);
        EXPECT_TRUE(result.ok()) << result.failure;
    }

    std::optional<Pixel> Position() { return desktop_->ReadPointer().position; }

    std::unique_ptr<GnomeDesktop> desktop_;
};

PointerEvent MoveTo(std::int32_t x, std::int32_t y) { return PointerEvent{Pixel{x, y}}; }

TEST_F(GnomeShellReading, TheExtensionReadsThePointerAndEscAndTheBackendSaysSo) {
    EXPECT_EQ(desktop_->Abilities(), (DesktopAbilities{true, true, true}));
    EXPECT_EQ(desktop_->HowToReadPointer(), "");
    InjectOk(MoveTo(300, 200));
    EXPECT_TRUE(Eventually([&] { return Position() == Pixel{300, 200}; }, 1s));
    const PointerReading reading = desktop_->ReadPointer();
    EXPECT_FALSE(reading.left || reading.right);
    EXPECT_EQ(reading.lost, "");
}

TEST_F(GnomeShellReading, APressAndReleaseBetweenTwoReadingsIsReadAsDownOnce) {
    desktop_->StartWatching(false);
    InjectOk(MoveTo(100, 100));
    for (const auto& [left, right] : {std::pair{ButtonAction::Press, ButtonAction::Keep},
                                      std::pair{ButtonAction::Keep, ButtonAction::Press}}) {
        (void)desktop_->ReadPointer();
        InjectOk(PointerEvent{std::nullopt, left, right});
        // The backend sends without waiting, so mutter could take a press and
        // a release sent closer together in one go; the shell_extension_test
        // hand, which waits for each, clicks for 2 ms.
        std::this_thread::sleep_for(10ms);
        const ButtonAction release_left =
            left == ButtonAction::Press ? ButtonAction::Release : ButtonAction::Keep;
        const ButtonAction release_right =
            right == ButtonAction::Press ? ButtonAction::Release : ButtonAction::Keep;
        InjectOk(PointerEvent{std::nullopt, release_left, release_right});
        // Long enough for the Shell to have seen the release on a loaded
        // machine.
        std::this_thread::sleep_for(150ms);
        const PointerReading clicked = desktop_->ReadPointer();
        EXPECT_EQ(clicked.left, left == ButtonAction::Press);
        EXPECT_EQ(clicked.right, right == ButtonAction::Press);
        const PointerReading after = desktop_->ReadPointer();
        EXPECT_FALSE(after.left || after.right) << "a click is read as down once";
    }
    desktop_->StopWatching();
}

// The preview's placement waits for the extension's readings to show it.
TEST_F(GnomeShellReading, APlacementLandsAsTheExtensionShowsItAlsoBeyondTheEdges) {
    EXPECT_TRUE(desktop_->PlacePointer({400, 300}));
    EXPECT_EQ(desktop_->CursorPosition(), (Pixel{400, 300}));
    EXPECT_TRUE(desktop_->PlacePointer({5000, -50}));
    EXPECT_EQ(Position(), (Pixel{1023, 0}));
}

}  // namespace
}  // namespace vellumar::testing
