#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/platform/x11_fixture.h"

namespace vellumar::testing {
namespace {

// RandR 1.5 monitors laid over the test server's 1024x768 screen.
struct VirtualMonitor {
    std::string name;  // a leading '*' marks the primary
    std::string geometry;
};

struct Layout {
    const char* name;
    std::vector<VirtualMonitor> monitors;
    RootPoint primary_origin;
    std::int32_t width;
    std::int32_t height;
};

void PrintTo(const Layout& l, std::ostream* os) { *os << l.name; }

class X11MonitorLayoutTest : public X11Test, public ::testing::WithParamInterface<Layout> {
protected:
    // The desktop reads the server's own layout first, so each test sees the
    // backend drop what it keeps when the layout changes under it.
    void ApplyLayout() {
        ASSERT_EQ(desktop_->PrimaryScreen(), (ScreenSize{1024, 768}));
        for (const VirtualMonitor& m : GetParam().monitors) {
            ASSERT_TRUE(RunShell("xrandr --setmonitor '" + m.name + "' " + m.geometry + " none"));
            added_.push_back(m.name.front() == '*' ? m.name.substr(1) : m.name);
        }
    }

    void RemoveLayout() {
        for (const std::string& name : added_) {
            EXPECT_TRUE(RunShell("xrandr --delmonitor '" + name + "'"));
        }
        added_.clear();
    }

    void TearDown() override { RemoveLayout(); }

    // Root pixels worth trying in every layout: the screen's corners, the
    // primary monitor's corners, and one pixel left of or above it where there
    // is room.
    std::vector<RootPoint> RootPixels() const {
        const Layout& l = GetParam();
        const RootPoint o = l.primary_origin;
        return {{0, 0}, {1023, 767}, {100, 5}, o, {o.x + l.width - 1, o.y + l.height - 1}};
    }

    static std::string MoveCommand(RootPoint root) {
        return "xdotool mousemove " + std::to_string(root.x) + " " + std::to_string(root.y);
    }

private:
    std::vector<std::string> added_;
};

TEST_P(X11MonitorLayoutTest, ScreenSizeFollowsThePrimaryMonitorBothWays) {
    ASSERT_NO_FATAL_FAILURE(ApplyLayout());
    EXPECT_EQ(desktop_->PrimaryScreen(), (ScreenSize{GetParam().width, GetParam().height}));
    RemoveLayout();
    EXPECT_EQ(desktop_->PrimaryScreen(), (ScreenSize{1024, 768}));
}

// Another client deletes the primary monitor between two calls; the first
// monitor left takes its place.
TEST_F(X11Test, APrimaryMonitorDeletedIsSeenAtTheNextCall) {
    ASSERT_TRUE(RunShell("xrandr --setmonitor left 300/79x768/203+0+0 none"));
    ASSERT_TRUE(RunShell("xrandr --setmonitor '*right' 724/191x768/203+300+0 none"));
    ASSERT_TRUE(RunShell("xdotool mousemove 310 7"));
    EXPECT_EQ(desktop_->ReadPointer().position, (Pixel{10, 7}));
    EXPECT_EQ(desktop_->PrimaryScreen(), (ScreenSize{724, 768}));
    ASSERT_TRUE(RunShell("xrandr --delmonitor right"));
    EXPECT_EQ(desktop_->ReadPointer().position, (Pixel{310, 7}));
    EXPECT_EQ(desktop_->PrimaryScreen(), (ScreenSize{300, 768}));
    EXPECT_TRUE(RunShell("xrandr --delmonitor left"));
}

TEST_P(X11MonitorLayoutTest, ReadPointerCountsFromThePrimaryMonitor) {
    ASSERT_NO_FATAL_FAILURE(ApplyLayout());
    const RootPoint o = GetParam().primary_origin;
    for (const RootPoint root : RootPixels()) {
        ASSERT_TRUE(RunShell(MoveCommand(root)));
        EXPECT_EQ(desktop_->ReadPointer().position, (Pixel{root.x - o.x, root.y - o.y}))
            << "root " << root.x << "," << root.y;
    }
}

TEST_P(X11MonitorLayoutTest, PlacePointerCountsFromThePrimaryMonitor) {
    ASSERT_NO_FATAL_FAILURE(ApplyLayout());
    const RootPoint o = GetParam().primary_origin;
    for (const RootPoint root : RootPixels()) {
        ASSERT_TRUE(desktop_->PlacePointer({root.x - o.x, root.y - o.y}));
        EXPECT_EQ(PointerSeenByXdotool(), root);
    }
}

TEST_P(X11MonitorLayoutTest, InjectedMovesCountFromThePrimaryMonitor) {
    ASSERT_NO_FATAL_FAILURE(ApplyLayout());
    const RootPoint o = GetParam().primary_origin;
    for (const RootPoint root : RootPixels()) {
        const InjectionResult result = desktop_->Inject({Pixel{root.x - o.x, root.y - o.y}});
        ASSERT_TRUE(result.ok()) << result.failure;
        EXPECT_EQ(PointerSeenByXdotool(), root);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, X11MonitorLayoutTest,
    ::testing::Values(
        // The server's own monitor, which it does not mark primary.
        Layout{"ScreenOnly", {}, {0, 0}, 1024, 768},
        Layout{"PrimaryRightOfAnother",
               {{"left", "512/135x768/203+0+0"}, {"*right", "512/135x768/203+512+0"}},
               {512, 0},
               512,
               768},
        Layout{"PrimaryBelowAnother",
               {{"top", "1024/271x384/101+0+0"}, {"*bottom", "1024/271x384/101+0+384"}},
               {0, 384},
               1024,
               384},
        Layout{"PrimaryInsideTheScreen", {{"*middle", "600/158x400/106+300+200"}}, {300, 200}, 600, 400},
        // None marked primary: the first listed counts, and the server lists
        // monitors it was given before its own.
        Layout{"NoPrimary", {{"right", "512/135x768/203+512+0"}}, {512, 0}, 512, 768}),
    [](const ::testing::TestParamInfo<Layout>& info) { return std::string(info.param.name); });

class X11WithoutRandrTest : public X11Test {
public:
    static void SetUpTestSuite() { StartServer({"-extension", "RANDR"}); }
};

TEST_F(X11WithoutRandrTest, TheWholeScreenIsThePrimaryMonitor) {
    EXPECT_EQ(desktop_->PrimaryScreen(), (ScreenSize{1024, 768}));
    ASSERT_TRUE(RunShell("xdotool mousemove 100 5"));
    EXPECT_EQ(desktop_->ReadPointer().position, (Pixel{100, 5}));
    ASSERT_TRUE(desktop_->PlacePointer({1023, 767}));
    EXPECT_EQ(PointerSeenByXdotool(), (RootPoint{1023, 767}));
}

}  // namespace
}  // namespace vellumar::testing
