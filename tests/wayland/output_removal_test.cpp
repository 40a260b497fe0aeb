#include <gtest/gtest.h>

#include "tests/wayland/wlroots_fixture.h"

namespace vellumar::testing {
namespace {

// Run on a sway nested in another (with-sway.sh --nested): its outputs are
// windows of the outer one, and closing a window removes that output.
using OutputRemoval = WlrootsFixture;

TEST_F(OutputRemoval, RemovedOutputNoLongerWidensTheReach) {
    const auto desktop = OpenDesktop();
    ASSERT_NE(desktop, nullptr);
    Sway({"create_output"});
    const WatchedEvent added = AwaitOutput("WL-2");
    ASSERT_EQ(added.x, "1024") << added.line;
    ExpectMoveLandsOn(*desktop, {1100, 100}, 1100, 100, "WL-2");
    ParentSway({"[title=\"wlroots - WL-2\"]", "kill"});
    ASSERT_TRUE(watcher_.WaitFor([](const WatchedEvent& e) { return e.line == "output-gone WL-2"; }));
    // The watcher may hear of the removal before the desktop's own connection
    // has read it; a round trip of the desktop's takes every event sent before.
    ASSERT_TRUE(desktop->ConfirmInjected().ok());
    ExpectMoveLandsOn(*desktop, {1100, 100}, 1023, 100, "WL-1");
    ExpectMoveLandsOn(*desktop, {1023, 767}, 1023, 767, "WL-1");
    EXPECT_EQ(desktop->PrimaryScreen(), (ScreenSize{1024, 768}));
}

TEST_F(OutputRemoval, WithThePrimaryGoneTheFirstLeftIsPrimary) {
    const auto desktop = OpenDesktop();
    ASSERT_NE(desktop, nullptr);
    Sway({"create_output"});
    Sway({"output", "WL-2", "mode", "800x600"});
    AwaitOutput("WL-2");
    ParentSway({"[title=\"wlroots - WL-1\"]", "kill"});
    ASSERT_TRUE(watcher_.WaitFor([](const WatchedEvent& e) { return e.line == "output-gone WL-1"; }));
    // Wherever sway now puts it, pixel 0,0 is its top left.
    watcher_.TakeFor(std::chrono::milliseconds(500));
    const auto last_shown_output = [&] {
        WatchedEvent last;
        for (const WatchedEvent& e : watcher_.History()) {
            if (e.kind == "output" && e.name == "WL-2") last = e;
        }
        return last;
    };
    // Under load the nested sway may fall back to the new output's own mode
    // (1280x720) when the other goes; it is then asked for 800x600 again.
    if (last_shown_output().width != 800) {
        Sway({"output", "WL-2", "mode", "800x600"});
        watcher_.WaitFor(
            [](const WatchedEvent& e) { return e.kind == "output" && e.name == "WL-2" && e.width == 800; });
        watcher_.TakeFor(std::chrono::milliseconds(500));
    }
    const WatchedEvent last_shown = last_shown_output();
    ASSERT_EQ(last_shown.width, 800) << last_shown.line;
    EXPECT_EQ(desktop->PrimaryScreen(), (ScreenSize{800, 600}));
    const std::int32_t left = std::stoi(last_shown.x);
    const std::int32_t top = std::stoi(last_shown.y);
    away_layout_ = {left + away_.x, top + away_.y};
    ExpectMoveLandsOn(*desktop, {0, 0}, left, top, "WL-2");
    ExpectMoveLandsOn(*desktop, {799, 599}, left + 799, top + 599, "WL-2");
}

}  // namespace
}  // namespace vellumar::testing
