#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "tests/wayland/wlroots_fixture.h"

namespace vellumar::testing {
namespace {

using PointerMotion = WlrootsFixture;

// Where the pointer goes and how: moves and placements alike go through the
// backend's one virtual pointer. The contract suite (wlroots_contract_backend.cpp)
// checks where they land.
struct Step {
    Pixel target;
    bool placing;
};

constexpr Step kSteps[] = {{{10, 10}, false}, {{500, 400}, true}, {{1023, 767}, false}, {{0, 767}, true}};

// One virtual pointer for the backend's life: every call goes through it, so
// the compositor sees one device come and go.
TEST_F(PointerMotion, OnePointerForTheBackendsLife) {
    auto desktop = OpenDesktop();
    ASSERT_NE(desktop, nullptr);
    for (const Step& step : kSteps) {
        ExpectMoveLandsAt(*desktop, step.target, step.target.x, step.target.y, step.placing);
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
