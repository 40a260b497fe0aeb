#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "tests/wayland/wlroots_fixture.h"

namespace vellumar::testing {
namespace {

using PointerMotion = WlrootsFixture;

struct Landing {
    Pixel target;
    std::int32_t x;
    std::int32_t y;
};

// On the one 1024x768 output at the origin: edges, one past them, far off.
constexpr Landing kLandings[] = {
    {{0, 0}, 0, 0},       {{1, 1}, 1, 1},   {{1023, 767}, 1023, 767}, {{1024, 768}, 1023, 767},
    {{1025, 0}, 1023, 0}, {{-1, -1}, 0, 0}, {{512, 384}, 512, 384},   {{-100000, 100000}, 0, 767},
    {{0, 767}, 0, 767},
};

TEST_F(PointerMotion, InjectedMovesLandOnTheirPixels) {
    const auto desktop = OpenDesktop();
    ASSERT_NE(desktop, nullptr);
    for (const Landing& landing : kLandings) {
        ExpectMoveLandsAt(*desktop, landing.target, landing.x, landing.y);
    }
}

TEST_F(PointerMotion, PlacedPointerLandsOnItsPixels) {
    const auto desktop = OpenDesktop();
    ASSERT_NE(desktop, nullptr);
    for (const Landing& landing : kLandings) {
        ExpectMoveLandsAt(*desktop, landing.target, landing.x, landing.y, /*placing=*/true);
    }
}

TEST_F(PointerMotion, ReadsNothingAndNamesThePrimaryOutput) {
    const auto desktop = OpenDesktop();
    ASSERT_NE(desktop, nullptr);
    EXPECT_EQ(desktop->Name(), "wlroots");
    EXPECT_EQ(desktop->Abilities(), (DesktopAbilities{.reads_pointer = false, .reads_keys = false}));
    EXPECT_EQ(desktop->PrimaryScreen(), (ScreenSize{1024, 768}));
    ExpectMoveLandsAt(*desktop, {300, 200}, 300, 200);
    const PointerReading reading = desktop->ReadPointer();
    EXPECT_EQ(reading.position, std::nullopt);
    EXPECT_FALSE(reading.left);
    EXPECT_FALSE(reading.right);
    for (const Key key : {Key::Escape, Key::Shift, Key::Control}) {
        EXPECT_FALSE(desktop->KeyDown(key));
    }
}

// One virtual pointer for the backend's life: every call goes through it, so
// the compositor sees one device come and go.
TEST_F(PointerMotion, OnePointerForTheBackendsLife) {
    auto desktop = OpenDesktop();
    ASSERT_NE(desktop, nullptr);
    for (const Landing& landing : kLandings) {
        ExpectMoveLandsAt(*desktop, landing.target, landing.x, landing.y);
    }
    desktop.reset();
    ASSERT_TRUE(watcher_.WaitFor([](const WatchedEvent& e) { return e.line == "pointer off"; }))
        << "the pointer did not go with the backend";
    const auto count = std::count_if(watcher_.History().begin(), watcher_.History().end(),
                                     [](const WatchedEvent& e) { return e.kind == "pointer"; });
    EXPECT_EQ(count, 2) << "the seat's pointer came and went more than once";
}

// The window thread and the timer thread may call at the same time.
TEST_F(PointerMotion, CallsFromTwoThreadsAtOnce) {
    const auto desktop = OpenDesktop();
    ASSERT_NE(desktop, nullptr);
    constexpr int kCalls = 300;
    std::atomic<int> failures{0};
    std::thread mover([&] {
        for (int i = 0; i < kCalls; ++i) {
            if (!desktop->Inject({.move_to = Pixel{i, 2 * i}}).ok()) {
                ++failures;
            }
        }
    });
    for (int i = 0; i < kCalls; ++i) {
        if (!desktop->PlacePointer({1000 - i, 700 - 2 * i}) ||
            desktop->PrimaryScreen() != ScreenSize{1024, 768}) {
            ++failures;
        }
    }
    mover.join();
    EXPECT_EQ(failures, 0);
    ExpectMoveLandsAt(*desktop, {700, 500}, 700, 500);
}

}  // namespace
}  // namespace vellumar::testing
