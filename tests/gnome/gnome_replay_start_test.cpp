// A replay started at once after the GNOME desktop opened, as the
// command-line program starts one: mutter drops or holds back the motions of
// a session that has just started, so the replay's clock starts only once its
// pointer is live, and every sample reaches the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "engine/replayer.h"
#include "platform/wayland/gnome/gnome_desktop.h"
#include "tests/gnome/bare_remote_desktop.h"
#include "tests/gnome/pointer_log_window.h"
#include "tests/gnome/replay_end_wait.h"
#include "timer/posix/posix_timer_service.h"

namespace vellumar::testing {
namespace {

using namespace std::chrono_literals;

Pixel Sample(int index) { return Pixel{120 + 9 * index, 500 - 5 * index}; }

TEST(GnomeReplayStart, EverySampleOfAReplayStartedRightAfterOpenReachesTheWindow) {
    constexpr int kSamples = 25;
    PointerLogWindow window;
    // mutter may show the window a moment before it lies over the whole
    // monitor: another session moves the pointer until the window sees it at
    // the very pixel, and ends before the program's opens.
    {
        BareRemoteDesktop bare;
        bool settled = false;
        for (int attempt = 0; attempt < 30 && !settled; ++attempt) {
            const Pixel nudge{2 + attempt % 2, 3};
            bare.Move(nudge.x, nudge.y);
            settled = window.AwaitAt(nudge, 100ms).has_value();
        }
        ASSERT_TRUE(settled) << "the window never saw the pointer where it was put";
    }
    const std::size_t settled_at = window.Count();
    std::string why_not;
    const auto desktop = GnomeDesktop::Open(why_not);
    ASSERT_NE(desktop, nullptr) << why_not;
    PlayTable table(kSamples);
    for (int index = 0; index < kSamples; ++index) table.Append({Sample(index).x, Sample(index).y, 0});

    PosixTimerService timers;
    ReplayEndWait ending;
    Replayer replayer(*desktop, timers);
    replayer.Start(std::move(table), ReplayParameters{20, 0, 1, true}, ending);
    const auto end = ending.Await(10s);
    ASSERT_TRUE(end.has_value()) << "the replay did not end";
    EXPECT_EQ(end->first, ReplayEnd::Completed) << end->second;
    EXPECT_EQ(replayer.Stop(), ReplayEnd::Completed);

    ASSERT_TRUE(window.AwaitAt(Sample(kSamples - 1), 2s)) << "the last sample never reached the window";
    // Sample 0 may be where the pointer was put before the clock started.
    const std::vector<PointerSeen> all = window.Events();
    const std::vector<PointerSeen> events(all.begin() + static_cast<std::ptrdiff_t>(settled_at), all.end());
    auto next = events.begin();
    for (int index = 1; index < kSamples; ++index) {
        const auto seen = std::find_if(next, events.end(), [&](const PointerSeen& event) {
            return (event.kind == "motion" || event.kind == "enter") && event.at == Sample(index);
        });
        EXPECT_NE(seen, events.end()) << "sample " << index << " at " << Sample(index).x << ","
                                      << Sample(index).y << " did not reach the window in its place";
        if (seen != events.end()) next = seen + 1;
    }
}

}  // namespace
}  // namespace vellumar::testing
