#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "tests/gnome/eventually.h"
#include "tests/gnome/gnome_fixture.h"

namespace vellumar::testing {
namespace {

using namespace std::chrono_literals;

struct Landing {
    Pixel target;
    Pixel lands;
};

// Consecutive landings differ, so each one shows as a motion.
const std::vector<Landing> kEdgeLandings{
    {{0, 0}, {0, 0}},           {{1, 1}, {1, 1}},           {{512, 384}, {512, 384}},
    {{1023, 767}, {1023, 767}}, {{1022, 766}, {1022, 766}}, {{-1, -1}, {0, 0}},
    {{1024, 768}, {1023, 767}}, {{-100, 300}, {0, 300}},    {{2000, -50}, {1023, 0}},
    {{1025, 769}, {1023, 767}}, {{5, 5}, {5, 5}},
};

class GnomeInjection : public GnomeDesktopTest {};

// Where moves land as the window sees it is the contract suite's
// (gnome_contract_backend.cpp); the safety stop goes by the monitor stream,
// which must report the same pixels.
TEST_F(GnomeInjection, TheStreamReportsWhereMovesLand) {
    for (const Landing& landing : kEdgeLandings) {
        SCOPED_TRACE("target " + std::to_string(landing.target.x) + "," + std::to_string(landing.target.y));
        InjectOk(PointerEvent{landing.target});
        EXPECT_TRUE(Eventually([&] { return desktop_->CursorPosition() == landing.lands; }, 1s));
    }
}

// Codes 0, 1, 1, 3, 2, 0 as a replay injects them: the move, then the changes.
TEST_F(GnomeInjection, PressesAndReleasesHappenAtTheirSamples) {
    const std::vector<PointerEvent> replay{
        MoveTo(100, 100),
        MoveTo(110, 120, ButtonAction::Press),
        MoveTo(130, 140),
        MoveTo(150, 160, ButtonAction::Keep, ButtonAction::Press),
        MoveTo(170, 180, ButtonAction::Release),
        MoveTo(190, 200, ButtonAction::Keep, ButtonAction::Release),
    };
    const std::size_t start = window_->Count();
    for (const PointerEvent& event : replay) InjectOk(event);
    // The warm-up's last nudge may still show as a motion before the first.
    std::size_t from = ExpectSeen({"motion", "", {100, 100}}, start);
    for (const PointerSeen& wanted : std::vector<PointerSeen>{
             {"motion", "", {110, 120}},
             {"press", "left", {110, 120}},
             {"motion", "", {130, 140}},
             {"motion", "", {150, 160}},
             {"press", "right", {150, 160}},
             {"motion", "", {170, 180}},
             {"release", "left", {170, 180}},
             {"motion", "", {190, 200}},
             {"release", "right", {190, 200}},
         }) {
        const std::size_t next = ExpectSeen(wanted, from);
        EXPECT_EQ(next, from + 1) << "events came between: " << Describe(wanted) << " was not next";
        from = next;
    }
}

TEST_F(GnomeInjection, ButtonEventsWithoutAMoveHappenWhereThePointerIs) {
    const std::size_t start = window_->Count();
    InjectOk(MoveTo(300, 310));
    std::size_t from = ExpectSeen({"motion", "", {300, 310}}, start);
    InjectOk(PointerEvent{std::nullopt, ButtonAction::Press, ButtonAction::Press});
    InjectOk(PointerEvent{std::nullopt, ButtonAction::Release, ButtonAction::Release});
    for (const PointerSeen& wanted : std::vector<PointerSeen>{{"press", "left", {300, 310}},
                                                              {"press", "right", {300, 310}},
                                                              {"release", "left", {300, 310}},
                                                              {"release", "right", {300, 310}}}) {
        from = ExpectSeen(wanted, from);
    }
}

// mutter drops a release of a button its virtual pointer does not hold, so
// the finish of a replay that held nothing reaches no window.
TEST_F(GnomeInjection, AReleaseOfAButtonNotHeldReachesNoWindow) {
    const std::size_t from = window_->Count();
    InjectOk(MoveTo(400, 410));
    InjectOk(PointerEvent{std::nullopt, ButtonAction::Release, ButtonAction::Release});
    InjectOk(MoveTo(420, 430));
    const std::size_t after = ExpectSeen({"motion", "", {420, 430}}, from);
    const std::vector<PointerSeen> events = window_->Events();
    for (std::size_t index = from; index < after; ++index)
        EXPECT_EQ(events[index].kind, "motion") << Describe(events[index]);
}

TEST_F(GnomeInjection, PlacingThePointerIsConfirmedByTheStream) {
    const std::size_t from = window_->Count();
    EXPECT_TRUE(desktop_->PlacePointer({640, 480}));
    EXPECT_EQ(desktop_->CursorPosition(), (Pixel{640, 480}));
    ExpectSeen({"motion", "", {640, 480}}, from);
    // Already there: the stream shows nothing new, and the last report says so.
    EXPECT_TRUE(desktop_->PlacePointer({640, 480}));
    EXPECT_TRUE(desktop_->PlacePointer({-20, 5000}));
    EXPECT_EQ(desktop_->CursorPosition(), (Pixel{0, 767}));
    for (const PointerSeen& seen : window_->Events()) EXPECT_TRUE(seen.button.empty()) << Describe(seen);
}

}  // namespace
}  // namespace vellumar::testing
