#include <gtest/gtest.h>

#include "tests/wayland/wlroots_fixture.h"

namespace vellumar::testing {
namespace {

using Buttons = WlrootsFixture;

bool IsButton(const WatchedEvent& e) { return e.kind == "press" || e.kind == "release"; }

// Expects the next button event to be this one, at this layout pixel.
void ExpectButton(WatcherProcess& watcher, const std::string& kind, int button, std::int32_t x,
                  std::int32_t y) {
    const std::optional<WatchedEvent> seen = watcher.WaitFor(IsButton);
    ASSERT_TRUE(seen.has_value()) << "no " << kind << " of button " << button;
    EXPECT_EQ(seen->kind, kind) << seen->line;
    EXPECT_EQ(seen->button, button) << seen->line;
    EXPECT_EQ(seen->x, std::to_string(x)) << seen->line;
    EXPECT_EQ(seen->y, std::to_string(y)) << seen->line;
}

struct ButtonStep {
    PointerEvent event;
    // What the watcher then sees, in order: kind, button (1 left, 3 right).
    std::vector<std::pair<const char*, int>> seen;
    std::int32_t x;
    std::int32_t y;
};

TEST_F(Buttons, PressesAndReleasesComeAtTheirPositions) {
    const auto desktop = OpenDesktop();
    ASSERT_NE(desktop, nullptr);
    const ButtonStep steps[] = {
        {{.move_to = Pixel{200, 150}, .left = ButtonAction::Press}, {{"press", 1}}, 200, 150},
        {{.move_to = Pixel{260, 170}, .left = ButtonAction::Release}, {{"release", 1}}, 260, 170},
        {{.move_to = Pixel{1023, 767}, .right = ButtonAction::Press}, {{"press", 3}}, 1023, 767},
        {{.move_to = Pixel{-5, -5}, .right = ButtonAction::Release}, {{"release", 3}}, 0, 0},
        {{.move_to = Pixel{640, 480}, .left = ButtonAction::Press, .right = ButtonAction::Press},
         {{"press", 1}, {"press", 3}},
         640,
         480},
        {{.move_to = std::nullopt, .left = ButtonAction::Release, .right = ButtonAction::Release},
         {{"release", 1}, {"release", 3}},
         640,
         480},
    };
    // From a known place, past where the compositor had the pointer.
    ExpectMoveLandsAt(*desktop, {10, 10}, 10, 10);
    for (const ButtonStep& step : steps) {
        const InjectionResult result = desktop->Inject(step.event);
        ASSERT_TRUE(result.ok()) << result.failure;
        if (step.event.move_to) {
            const auto moved = watcher_.WaitFor([](const WatchedEvent& e) { return e.IsPosition(); });
            ASSERT_TRUE(moved.has_value());
            EXPECT_TRUE(moved->IsPositionAt(step.x, step.y)) << moved->line;
        }
        for (const auto& [kind, button] : step.seen) {
            ExpectButton(watcher_, kind, button, step.x, step.y);
        }
    }
}

// The backend's end, as when the program closes mid-replay: what it holds
// is let go before its pointer goes.
TEST_F(Buttons, EndingTheBackendReleasesWhatItHolds) {
    auto desktop = OpenDesktop();
    ASSERT_NE(desktop, nullptr);
    ASSERT_TRUE(
        desktop
            ->Inject({.move_to = Pixel{400, 300}, .left = ButtonAction::Press, .right = ButtonAction::Press})
            .ok());
    ExpectButton(watcher_, "press", 1, 400, 300);
    ExpectButton(watcher_, "press", 3, 400, 300);
    desktop.reset();
    ExpectButton(watcher_, "release", 1, 400, 300);
    ExpectButton(watcher_, "release", 3, 400, 300);
}

}  // namespace
}  // namespace vellumar::testing
