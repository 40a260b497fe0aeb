#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "tests/gnome/eventually.h"
#include "tests/gnome/gnome_fixture.h"
#include "tests/gnome/replay_loop.h"

namespace vellumar::testing {
namespace {

using namespace std::chrono_literals;

// Runs with a second monitor of 800x600 right of the 1024x768 primary one.
class GnomeCursor : public GnomeDesktopTest {};

// The primary monitor ends at x = 1023, so 1100 and 1200 lie on the second one and 500 is back on
// the first.
TEST_F(GnomeCursor, OnTheOtherMonitorThePointerHasNoPositionAndTheScreenStaysThePrimary) {
    std::size_t from = window_->Count();
    InjectOk(MoveTo(1100, 100));
    from = ExpectSeen({"leave", "", {}}, from);
    // The position is reported with a delay, so its loss is polled for.
    EXPECT_TRUE(Eventually([&] { return !desktop_->CursorPosition().has_value(); }, 1s));
    EXPECT_EQ(desktop_->PrimaryScreen(), (ScreenSize{1024, 768}));
    EXPECT_TRUE(desktop_->PlacePointer({1200, 300}));
    EXPECT_FALSE(desktop_->CursorPosition().has_value());
    EXPECT_TRUE(desktop_->PlacePointer({500, 300}));
    EXPECT_EQ(desktop_->CursorPosition(), (Pixel{500, 300}));
    ExpectSeen({"enter", "", {500, 300}}, from);
}

// Off the primary monitor the stream shows no position, which stops nothing.
TEST_F(GnomeCursor, AReplayAcrossBothMonitorsIsNotStopped) {
    std::vector<TracePoint> samples = PathSamples({900, 300}, {1400, 350}, 40, {0, 1, 1, 0});
    const std::vector<TracePoint> back = PathSamples({1400, 350}, {800, 300}, 40, {0, 2, 2, 0});
    samples.insert(samples.end(), back.begin(), back.end());
    const ReplayOutcome outcome = PlayAsReplayer(*desktop_, samples, 20ms);
    EXPECT_EQ(outcome.end, ReplayEnd::Completed) << outcome.failure;
    EXPECT_EQ(outcome.played, samples.size());
    ExpectSeen({"motion", "", {800, 300}}, 0);
}

}  // namespace
}  // namespace vellumar::testing
