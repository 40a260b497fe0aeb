// Prints how evenly the first samples of a replay reach a window on a
// headless mutter (run with with-headless-mutter.sh): 150 samples at 20 ms,
// first by a bare paced replayer over mutter's own remote desktop, then by the
// program's replayer on a GNOME desktop opened just before, as the
// command-line program does. For each, from sample 1 on: the intervals
// between the first 16 motions the window saw, the drift of the last one from its place on the
// 20 ms grid of the first, |interval - 20 ms| at p50 and p99, and the
// samples the window never saw.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "engine/replayer.h"
#include "platform/wayland/gnome/gnome_desktop.h"
#include "tests/gnome/bare_remote_desktop.h"
#include "tests/gnome/pointer_log_window.h"
#include "tests/gnome/replay_end_wait.h"
#include "timer/timer_service.h"

namespace {

using namespace std::chrono_literals;
using vellumar::Pixel;

constexpr int kSamples = 150;
constexpr int kIntervalMs = 20;

Pixel Sample(int index, int row) { return Pixel{100 + 4 * index, row}; }

// When the window saw each sample's motion, in ms; negative when it did not.
std::vector<double> SeenTimes(vellumar::testing::PointerLogWindow& window, std::size_t from, int row) {
    std::this_thread::sleep_for(500ms);
    std::vector<double> seen(kSamples, -1);
    for (const auto& [at, microseconds] : window.TimedMotions(from)) {
        for (int index = 0; index < kSamples; ++index) {
            if (at == Sample(index, row) && seen[index] < 0) seen[index] = microseconds / 1000.0;
        }
    }
    return seen;
}

// Intervals are taken between samples seen one after the other, from sample
// first on; the drift from the first sample seen to the last, against their
// places on the grid.
void Print(const std::string& what, const std::vector<double>& seen, int first) {
    std::string missing;
    std::string intervals;
    std::vector<double> deviation;
    int first_seen = -1;
    int last_seen = -1;
    for (int index = first; index < kSamples; ++index) {
        if (seen[index] < 0) {
            missing += " " + std::to_string(index);
            continue;
        }
        if (first_seen < 0) first_seen = index;
        if (last_seen >= 0 && last_seen == index - 1) {
            const double interval = seen[index] - seen[last_seen];
            if (index - first_seen <= 15) intervals += std::to_string(static_cast<int>(interval + 0.5)) + " ";
            deviation.push_back(std::abs(interval - kIntervalMs));
        }
        last_seen = index;
    }
    if (deviation.empty()) {
        std::printf("[ figures ] %-38s too few samples seen\n", what.c_str());
        return;
    }
    std::sort(deviation.begin(), deviation.end());
    const auto at = [&](double share) {
        return deviation[static_cast<std::size_t>(share * (deviation.size() - 1))];
    };
    const double drift = seen[last_seen] - seen[first_seen] - (last_seen - first_seen) * kIntervalMs;
    std::printf(
        "[ figures ] %-38s first intervals (ms) %s| drift %+.2f ms | |interval - 20 ms| p50 %.2f p99 "
        "%.2f ms | not seen:%s\n",
        what.c_str(), intervals.c_str(), drift, at(0.5), at(0.99),
        missing.empty() ? " none" : missing.c_str());
}

}  // namespace

int main() {
    vellumar::testing::PointerLogWindow window;

    std::size_t from = window.Count();
    {
        vellumar::testing::BareRemoteDesktop bare;
        // mutter drops the motions of a session that has just started; the
        // reference starts once that time is well over.
        std::this_thread::sleep_for(1s);
        auto deadline = std::chrono::steady_clock::now();
        for (int index = 0; index < kSamples; ++index) {
            deadline += std::chrono::milliseconds(kIntervalMs);
            std::this_thread::sleep_until(deadline);
            const Pixel target = Sample(index, 300);
            bare.Move(target.x, target.y);
        }
    }
    Print("bare paced replayer", SeenTimes(window, from, 300), 0);

    from = window.Count();
    std::string why_not;
    const auto desktop = vellumar::GnomeDesktop::Open(why_not);
    if (desktop == nullptr) {
        std::fprintf(stderr, "replay_start_figures: %s\n", why_not.c_str());
        return 1;
    }
    vellumar::PlayTable table(kSamples);
    for (int index = 0; index < kSamples; ++index) {
        const Pixel target = Sample(index, 400);
        table.Append({target.x, target.y, 0});
    }
    vellumar::testing::ReplayEndWait ended;
    {
        vellumar::Replayer replayer(*desktop, vellumar::SystemTimerService());
        vellumar::ReplayParameters parameters;
        parameters.interval_ms = kIntervalMs;
        replayer.Start(std::move(table), parameters, ended);
        const auto end = ended.Await(30s);
        if (!end || end->first != vellumar::ReplayEnd::Completed) {
            std::fprintf(stderr, "replay_start_figures: %s\n",
                         end ? end->second.c_str() : "the replay did not end");
            return 1;
        }
        replayer.Stop();
    }
    // Sample 0 is where the replayer may have put the pointer before its clock
    // started (Desktop::PrepareReplay), so that sample's own motion may show
    // nothing; from sample 1 on every motion is the replay's.
    const std::vector<double> seen = SeenTimes(window, from, 400);
    Print("the replayer after Open, from sample 0", seen, 0);
    Print("the replayer after Open, from sample 1", seen, 1);
    return 0;
}
