#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "tests/platform/x11_fixture.h"

namespace vellumar {
namespace {

// The test server's single 1024x768 screen is the primary monitor, at 0,0.
constexpr std::int32_t kWidth = 1024;
constexpr std::int32_t kHeight = 768;

struct Placement {
    std::int32_t x;
    std::int32_t y;
    RootPoint lands_at;
};

void PrintTo(const Placement& p, std::ostream* os) { *os << p.x << "," << p.y; }

// Edge pixels -1, 0, 1, w-1, w, w+1; off-screen ones end on the nearest edge.
const auto kEdgePlacements =
    testing::Values(Placement{-1, -1, {0, 0}}, Placement{0, 0, {0, 0}}, Placement{1, 1, {1, 1}},
                    Placement{kWidth - 1, kHeight - 1, {kWidth - 1, kHeight - 1}},
                    Placement{kWidth, kHeight, {kWidth - 1, kHeight - 1}},
                    Placement{kWidth + 1, kHeight + 1, {kWidth - 1, kHeight - 1}},
                    Placement{0, kHeight - 1, {0, kHeight - 1}},
                    Placement{kWidth - 1, 0, {kWidth - 1, 0}}, Placement{512, 384, {512, 384}});

// Far off-screen targets end on the edge too, not where a 16-bit protocol
// coordinate would wrap them to (65536 + 464 would wrap to 464).
const auto kFarPlacements =
    testing::Values(Placement{65536 + 464, 65536 + 300, {kWidth - 1, kHeight - 1}},
                    Placement{-65536 + 100, -65536 + 50, {0, 0}},
                    Placement{std::numeric_limits<std::int32_t>::max(), 5, {kWidth - 1, 5}},
                    Placement{5, std::numeric_limits<std::int32_t>::min(), {5, 0}});

class X11PlacementTest : public X11Test, public testing::WithParamInterface<Placement> {};

TEST_P(X11PlacementTest, SetCursorPosPlacesThePointerAtOnce) {
    const Placement& p = GetParam();
    ASSERT_TRUE(desktop_->SetCursorPos(p.x, p.y));
    EXPECT_EQ(PointerSeenByXdotool(), p.lands_at);
    POINT read;
    ASSERT_TRUE(desktop_->GetCursorPos(read));
    EXPECT_EQ(read.x, p.lands_at.x);
    EXPECT_EQ(read.y, p.lands_at.y);
}

INSTANTIATE_TEST_SUITE_P(EdgePixels, X11PlacementTest, kEdgePlacements);
INSTANTIATE_TEST_SUITE_P(FarOffScreen, X11PlacementTest, kFarPlacements);

class X11AbsoluteMoveTest : public X11Test, public testing::WithParamInterface<Placement> {};

TEST_P(X11AbsoluteMoveTest, LandsOnTheNormalisedPixel) {
    const Placement& p = GetParam();
    desktop_->mouse_event(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, NormalisePixel(p.x, kWidth),
                          NormalisePixel(p.y, kHeight), 0, 0);
    EXPECT_EQ(PointerSeenByXdotool(), p.lands_at);
}

INSTANTIATE_TEST_SUITE_P(EdgePixels, X11AbsoluteMoveTest, kEdgePlacements);

using X11PointerTest = X11Test;

TEST_F(X11PointerTest, GetCursorPosReadsWherePlacedByAnotherClient) {
    for (const RootPoint root :
         {RootPoint{0, 0}, RootPoint{100, 5}, RootPoint{kWidth - 1, kHeight - 1}}) {
        ASSERT_TRUE(
            RunShell("xdotool mousemove " + std::to_string(root.x) + " " + std::to_string(root.y)));
        POINT read;
        ASSERT_TRUE(desktop_->GetCursorPos(read));
        EXPECT_EQ(read.x, root.x);
        EXPECT_EQ(read.y, root.y);
    }
}

TEST_F(X11PointerTest, AbsoluteMovesLandExactlyOnEveryColumnAndRow) {
    const auto land = [&](std::int32_t x, std::int32_t y) {
        desktop_->mouse_event(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, NormalisePixel(x, kWidth),
                              NormalisePixel(y, kHeight), 0, 0);
        POINT read;
        return desktop_->GetCursorPos(read) && read.x == x && read.y == y;
    };
    for (std::int32_t x = 0; x < kWidth; ++x) {
        ASSERT_TRUE(land(x, kHeight - 1 - x * (kHeight - 1) / (kWidth - 1))) << "column " << x;
    }
    for (std::int32_t y = 0; y < kHeight; ++y) {
        ASSERT_TRUE(land(kWidth - 1 - y, y)) << "row " << y;
    }
}

TEST_F(X11PointerTest, RelativeMovesShiftThePointer) {
    ASSERT_TRUE(desktop_->SetCursorPos(100, 100));
    desktop_->mouse_event(MOUSEEVENTF_MOVE, 3, -2, 0, 0);
    EXPECT_EQ(PointerSeenByXdotool(), (RootPoint{103, 98}));
}

TEST_F(X11PointerTest, ScreenSizeIsTheScreens) {
    EXPECT_EQ(desktop_->ScreenWidth(), kWidth);
    EXPECT_EQ(desktop_->ScreenHeight(), kHeight);
}

}  // namespace
}  // namespace vellumar
