/*
 * Checks against a running sway that an open backend follows changes to the outputs. Each test
 * opens the desktop first, changes the layout with sway commands, confirms it with ExpectOutput
 * and then checks where moves land and which screen is primary. Targets count from the primary
 * output's corner, which equals the layout pixel as long as that output is at 0,0.
 */
#include <gtest/gtest.h>

#include "tests/wayland/wlroots_fixture.h"

namespace vellumar::testing {
namespace {

// Outputs added, moved and resized while the backend is open: each change
// must show in its next call. The backend is opened before every change.
using LayoutChanges = WlrootsFixture;

TEST_F(LayoutChanges, AddedOutputWidensTheReach) {
    const auto desktop = OpenDesktop();
    ASSERT_NE(desktop, nullptr);
    // With one output 1024 wide, X 1700 is held at the last column, 1023; after the second output
    // appears the same target is reached as it stands.
    ExpectMoveLandsAt(*desktop, {1700, 500}, 1023, 500);
    Sway({"create_output"});
    ExpectOutput("HEADLESS-2", 1024, 0, 1920, 1080);
    ExpectMoveLandsOn(*desktop, {1700, 500}, 1700, 500, "HEADLESS-2");
    // The last column is 1024 + 1920 - 1 = 2943 and the last row 1080 - 1 = 1079.
    ExpectMoveLandsOn(*desktop, {5000, 5000}, 2943, 1079, "HEADLESS-2");
    ExpectMoveLandsOn(*desktop, {1023, 767}, 1023, 767, "HEADLESS-1");
    // The larger new output does not become primary, because HEADLESS-1 is still at the origin.
    EXPECT_EQ(desktop->PrimaryScreen(), (ScreenSize{1024, 768}));
}

TEST_F(LayoutChanges, OutputLeftOfThePrimaryHasNegativePixels) {
    const auto desktop = OpenDesktop();
    ASSERT_NE(desktop, nullptr);
    Sway({"create_output"});
    ExpectOutput("HEADLESS-2", 1024, 0, 1920, 1080);
    Sway({"output", "HEADLESS-2", "position", "-1920", "0"});
    ExpectOutput("HEADLESS-2", -1920, 0, 1920, 1080);
    ExpectMoveLandsOn(*desktop, {-1, 10}, -1, 10, "HEADLESS-2");
    ExpectMoveLandsOn(*desktop, {-1920, 1079}, -1920, 1079, "HEADLESS-2");
    // Beyond the left and top edges both coordinates are held, at -1920 and 0.
    ExpectMoveLandsOn(*desktop, {-5000, -5}, -1920, 0, "HEADLESS-2");
    ExpectMoveLandsOn(*desktop, {0, 10}, 0, 10, "HEADLESS-1");
    ExpectMoveLandsOn(*desktop, {1023, 767}, 1023, 767, "HEADLESS-1");
}

// 1024 / (1024 + 1366) * (1024 + 1366) is just below 1024 in doubles, so a
// plain absolute motion to the second output's first pixel lands on the
// first output.
TEST_F(LayoutChanges, FirstPixelOfTheNextOutputIsOnIt) {
    const auto desktop = OpenDesktop();
    ASSERT_NE(desktop, nullptr);
    Sway({"create_output"});
    Sway({"output", "HEADLESS-2", "mode", "1366x768", "position", "1024", "0"});
    ExpectOutput("HEADLESS-2", 1024, 0, 1366, 768);
    ExpectMoveLandsOn(*desktop, {1024, 10}, 1024, 10, "HEADLESS-2");
    ExpectMoveLandsOn(*desktop, {1023, 10}, 1023, 10, "HEADLESS-1");
    // The last column of the second output is 1024 + 1366 - 1 = 2389.
    ExpectMoveLandsOn(*desktop, {2389, 767}, 2389, 767, "HEADLESS-2");
}

TEST_F(LayoutChanges, PrimaryIsTheOutputAtTheOrigin) {
    const auto desktop = OpenDesktop();
    ASSERT_NE(desktop, nullptr);
    Sway({"create_output"});
    Sway({"output", "HEADLESS-1", "position", "1280", "0"});
    Sway({"output", "HEADLESS-2", "mode", "1280x720", "position", "0", "0"});
    ExpectOutput("HEADLESS-1", 1280, 0, 1024, 768);
    ExpectOutput("HEADLESS-2", 0, 0, 1280, 720);
    // The position decides, not the name or the order of creation: HEADLESS-2 is now at 0,0 and
    // its size is reported.
    EXPECT_EQ(desktop->PrimaryScreen(), (ScreenSize{1280, 720}));
    ExpectMoveLandsOn(*desktop, {0, 0}, 0, 0, "HEADLESS-2");
    ExpectMoveLandsOn(*desktop, {1280, 719}, 1280, 719, "HEADLESS-1");
    ExpectMoveLandsOn(*desktop, {2303, 767}, 2303, 767, "HEADLESS-1");
}

TEST_F(LayoutChanges, WithNoOutputAtTheOriginThePrimaryIsTheFirst) {
    const auto desktop = OpenDesktop();
    ASSERT_NE(desktop, nullptr);
    Sway({"output", "HEADLESS-1", "position", "100", "50"});
    ExpectOutput("HEADLESS-1", 100, 50, 1024, 768);
    away_layout_ = {201, 153};
    EXPECT_EQ(desktop->PrimaryScreen(), (ScreenSize{1024, 768}));
    // The primary's corner is at 100,50, so {1023, 767} lands at 1123,817. The target {-1, 768}
    // would be 99,818 and is held at 100,817.
    ExpectMoveLandsAt(*desktop, {0, 0}, 100, 50);
    ExpectMoveLandsAt(*desktop, {1023, 767}, 1123, 817);
    ExpectMoveLandsAt(*desktop, {-1, 768}, 100, 817);
}

TEST_F(LayoutChanges, NewModeResizesThePrimary) {
    const auto desktop = OpenDesktop();
    ASSERT_NE(desktop, nullptr);
    Sway({"output", "HEADLESS-1", "mode", "800x600"});
    ExpectOutput("HEADLESS-1", 0, 0, 800, 600);
    EXPECT_EQ(desktop->PrimaryScreen(), (ScreenSize{800, 600}));
    ExpectMoveLandsAt(*desktop, {799, 599}, 799, 599);
    // This target lay inside the old 1024x768 mode, so a backend that kept the old size would not
    // hold it at the new edge.
    ExpectMoveLandsAt(*desktop, {800, 600}, 799, 599);
}

}  // namespace
}  // namespace vellumar::testing
