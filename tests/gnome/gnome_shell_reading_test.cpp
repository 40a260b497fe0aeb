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
    EXPECT_EQ(desktop_->Abilities(), (DesktopAbilities{.reads_keys = false,
                                                       .watches_escape = true,
                                                       .stops_when_taken_back = true,
                                                       .drops_release_of_up_button = false}));
    EXPECT_EQ(desktop_->Reader().reader, desktop_.get());
    InjectOk(MoveTo(300, 200));
    EXPECT_TRUE(Eventually([&] { return Position() == Pixel{300, 200}; }, 1s));
    const PointerReading reading = desktop_->ReadPointer();
    EXPECT_FALSE(reading.left || reading.right);
    EXPECT_EQ(reading.lost, "");
}

// The extension writes each press and release from its own event, so a
// press and a release that mutter takes in one go (the backend sends without
// waiting) count as well as any.
TEST_F(GnomeShellReading, ClicksBetweenTwoReadingsAreCountedEachOnce) {
    const std::unique_ptr<Watch> watch = desktop_->StartWatch({.pointer_each_tick = true});
    InjectOk(MoveTo(100, 100));
    for (const MouseButton button : {MouseButton::Left, MouseButton::Right}) {
        const auto action = [&](ButtonAction wanted) {
            return button == MouseButton::Left ? PointerEvent{std::nullopt, wanted, ButtonAction::Keep}
                                               : PointerEvent{std::nullopt, ButtonAction::Keep, wanted};
        };
        const auto presses = [&](const PointerReading& reading) {
            return button == MouseButton::Left ? reading.left_presses : reading.right_presses;
        };
        for (const std::uint32_t clicks : {1u, 2u}) {
            (void)desktop_->ReadPointer();
            for (std::uint32_t click = 0; click < clicks; ++click) {
                InjectOk(action(ButtonAction::Press));
                InjectOk(action(ButtonAction::Release));
            }
            // Long enough for the Shell to have seen the last release.
            std::this_thread::sleep_for(150ms);
            const PointerReading clicked = desktop_->ReadPointer();
            const PointerReading after = desktop_->ReadPointer();
            EXPECT_TRUE(presses(clicked) == clicks && !clicked.left && !clicked.right &&
                        presses(after) == 0 && !after.left && !after.right)
                << (button == MouseButton::Left ? "left: " : "right: ") << clicks
                << " clicks between two readings are counted, each once";
        }
    }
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
