// Replay pace on a headless GNOME desktop (run under
// tests/gnome/with-headless-mutter.sh, with or without the Shell extension),
// as a full-screen window sees it: in turns, run after run, a bare replayer
// on mutter's own remote desktop (absolute deadlines, SCHED_FIFO at the
// priority the program's timer asks for, a stream nobody reads) and the
// program's replayer on a GNOME desktop opened for the run, as the command
// line does. Every sample is a new pixel, so every tick is one motion the
// window can name.
//
// Per run: |interval - period| p50, p99 and max over consecutive samples the
// window saw, the drift of the last sample from the first one's grid, the
// latest any sample was against that grid, and the samples never seen; then
// the program's p99 over the bare one's of the same run.
//
//   gnome_replay_bench PERIOD_MS [SAMPLES [RUNS]]
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench/e2e/paced_replay.h"
#include "engine/replayer.h"
#include "platform/wayland/gnome/gnome_desktop.h"
#include "tests/gnome/bare_remote_desktop.h"
#include "tests/gnome/pointer_log_window.h"
#include "tests/gnome/replay_end_wait.h"
#include "timer/posix/realtime_grant.h"
#include "timer/timer_service.h"

namespace {

using namespace std::chrono_literals;
using vellumar::Pixel;

struct Figures {
    double p50 = 0;
    double p99 = 0;
    double max = 0;
    double drift = 0;
    double latest = 0;
    int missing = 0;
    bool measured = false;
};

// Every sample a new pixel of its own row, within a 1024-pixel-wide monitor.
std::vector<std::pair<int, int>> Samples(int count, int row) {
    std::vector<std::pair<int, int>> samples;
    for (int index = 0; index < count; ++index) samples.emplace_back(20 + index % 980, row + index / 980);
    return samples;
}

// When the window saw each sample, in ms from its first, against the grid the
// first one starts.
Figures Measure(vellumar::testing::PointerLogWindow& window, std::size_t from,
                const std::vector<std::pair<int, int>>& samples, int period_ms) {
    std::this_thread::sleep_for(300ms);
    std::vector<double> seen(samples.size(), -1);
    for (const auto& [at, microseconds] : window.TimedMotions(from)) {
        for (std::size_t index = 0; index < samples.size(); ++index) {
            if (seen[index] < 0 && at == Pixel{samples[index].first, samples[index].second})
                seen[index] = microseconds / 1000.0;
        }
    }
    Figures figures;
    std::vector<double> deviation;
    int first = -1;
    int last = -1;
    for (int index = 0; index < static_cast<int>(seen.size()); ++index) {
        if (seen[index] < 0) {
            ++figures.missing;
            continue;
        }
        if (first < 0) first = index;
        if (last >= 0 && last == index - 1)
            deviation.push_back(std::abs(seen[index] - seen[last] - period_ms));
        figures.latest = std::max(figures.latest, seen[index] - seen[first] - (index - first) * period_ms);
        last = index;
    }
    if (deviation.empty()) return figures;
    std::sort(deviation.begin(), deviation.end());
    const auto at = [&](double share) {
        return deviation[static_cast<std::size_t>(share * static_cast<double>(deviation.size() - 1))];
    };
    figures.p50 = at(0.5);
    figures.p99 = at(0.99);
    figures.max = deviation.back();
    figures.drift = seen[last] - seen[first] - (last - first) * period_ms;
    figures.measured = true;
    return figures;
}

void Print(const char* who, int run, const Figures& figures) {
    if (!figures.measured) {
        std::printf("%-8s run %d: too few samples seen\n", who, run);
        return;
    }
    std::printf(
        "%-8s run %d: |interval - period| p50 %.3f p99 %.3f max %.3f ms | drift %+.2f ms | latest %+.2f ms | "
        "not seen %d\n",
        who, run, figures.p50, figures.p99, figures.max, figures.drift, figures.latest, figures.missing);
}

// The reference waits like the program's timer thread: at SCHED_FIFO where
// that is allowed.
void ReplayBare(const std::vector<std::pair<int, int>>& samples, int period_ms) {
    vellumar::testing::BareRemoteDesktop bare;
    // mutter drops the motions of a session that has just started.
    std::this_thread::sleep_for(1s);
    std::thread paced([&] {
        sched_param param{};
        param.sched_priority = vellumar::RealtimeGrant::kWantedPriority;
        pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
        vellumar::bench::ReplayOnDeadlines(samples, std::int64_t{period_ms} * 1'000'000, [&](int x, int y) {
            bare.Move(x, y);
            return true;
        });
    });
    paced.join();
}

bool ReplayProgram(const std::vector<std::pair<int, int>>& samples, int period_ms) {
    std::string why_not;
    const auto desktop = vellumar::GnomeDesktop::Open(why_not);
    if (desktop == nullptr) {
        std::fprintf(stderr, "gnome_replay_bench: %s\n", why_not.c_str());
        return false;
    }
    static bool told = false;
    if (!told) {
        const auto reader = desktop->Reader();
        std::printf("the program reads the pointer %s\n",
                    reader.reader != nullptr
                        ? "through the Shell extension"
                        : ("from the monitor's stream (" + reader.why_not + ")").c_str());
        told = true;
    }
    vellumar::PlayTable table(samples.size());
    for (const auto& [x, y] : samples) table.Append({x, y, 0});
    vellumar::testing::ReplayEndWait ended;
    vellumar::Replayer replayer(*desktop, vellumar::SystemTimerService());
    vellumar::ReplayParameters parameters;
    parameters.interval_ms = period_ms;
    replayer.Start(std::move(table), parameters, ended);
    const auto end = ended.Await(std::chrono::milliseconds(period_ms) * samples.size() + 30s);
    replayer.Stop();
    if (!end || end->first != vellumar::ReplayEnd::Completed) {
        std::fprintf(stderr, "gnome_replay_bench: %s\n",
                     end ? end->second.c_str() : "the replay did not end");
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: gnome_replay_bench PERIOD_MS [SAMPLES [RUNS]]\n");
        return 2;
    }
    const int period_ms = std::atoi(argv[1]);
    const int count = argc > 2 ? std::atoi(argv[2]) : 400;
    const int runs = argc > 3 ? std::atoi(argv[3]) : 3;
    vellumar::testing::PointerLogWindow window;
    {
        // GNOME Shell starts in its overview, which takes the pointer from
        // windows; Esc leaves it (and goes to the window on a bare mutter).
        vellumar::testing::BareRemoteDesktop hand;
        std::this_thread::sleep_for(1s);
        for (int press = 0; press < 3; ++press) {
            hand.PressEscape();
            std::this_thread::sleep_for(500ms);
        }
    }
    std::printf("replay of %d samples at %d ms, %d runs in turns\n", count, period_ms, runs);
    for (int run = 1; run <= runs; ++run) {
        const auto bare_samples = Samples(count, 200);
        std::size_t from = window.Count();
        ReplayBare(bare_samples, period_ms);
        const Figures bare = Measure(window, from, bare_samples, period_ms);
        Print("bare", run, bare);

        const auto program_samples = Samples(count, 400);
        from = window.Count();
        if (!ReplayProgram(program_samples, period_ms)) return 1;
        // Sample 0 may have been placed before the replay's clock started.
        Figures program =
            Measure(window, from, {program_samples.begin() + 1, program_samples.end()}, period_ms);
        Print("program", run, program);
        if (bare.measured && program.measured && bare.p99 > 0)
            std::printf("run %d: program p99 / bare p99 = %.2f\n", run, program.p99 / bare.p99);
        std::fflush(stdout);
    }
    return 0;
}
