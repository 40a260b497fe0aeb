// Tick lateness, drift and CPU cost of MMTimer on the POSIX service against bare
// loops, and how long stopping a slow timer takes.
//
//   timer_bench [--ticks N] [--stops N]
//
// At each period the four loops run at the same time, each on its own thread
// with its phase a quarter period from the next, so they meet the same machine
// load without waking at the same instant.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "bench/timer/bare_loops.h"
#include "bench/timer/tick_record.h"
#include "timer/MMTimeru.h"

namespace vellumar::bench {
namespace {

// At the defaults a 5 ms period takes about 10 seconds and a 20 ms period about 40.
struct Options {
    int ticks = 2000;
    int stops = 10;
};

Options Parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        // Text that is no number becomes 0 and so ends in the usage message, as zero and negative
        // values do.
        const int value = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--ticks") == 0 && value > 0) {
            options.ticks = value;
        } else if (std::strcmp(argv[i], "--stops") == 0 && value > 0) {
            options.stops = value;
        } else {
            std::fprintf(stderr, "usage: %s [--ticks N] [--stops N]\n", argv[0]);
            std::exit(2);
        }
    }
    return options;
}

// The program's own resolution request; the POSIX service always runs finer.
constexpr std::int32_t kResolutionMs = 10;

// Runs MMTimer like the bare loops: it returns once the record is complete. The handler does the
// recording while the calling thread sleeps on done.
void MMTimerLoop(TickRecord& record) {
    MMTimer timer;
    std::atomic<bool> done{false};
    // The interval is in whole milliseconds, so 5,000,000 ns becomes 5.
    timer.SetInterval(static_cast<std::int32_t>(record.period_ns() / 1'000'000));
    timer.SetResolution(kResolutionMs);
    timer.SetOnTimer([&record, &done](MMTimer&) {
        // Record keeps returning true for ticks after the last one; the exchange lets only the
        // first of them notify.
        if (record.Record() && !done.exchange(true)) {
            done.notify_one();
        }
    });
    // Set before the timer is enabled, so the time it takes to start counts against it, as set-up
    // does in TimerfdLoop.
    record.SetStart(MonotonicNs());
    timer.SetEnabled(true);
    if (timer.StartFailed()) {
        std::fprintf(stderr, "MMTimer could not start\n");
        std::exit(1);
    }
    // Returns at once if done is already true, so a notification sent before this line is not
    // lost.
    done.wait(false);
    // The handler refers to done, which is destroyed before timer, so the ticking has to be ended
    // here.
    timer.SetEnabled(false);
}

// A loop to compare: name labels its row in the table, and run blocks until the record it is given
// is complete.
struct Loop {
    const char* name;
    std::function<void(TickRecord&)> run;
};

// The order matters: PrintTargets takes index 0 for MMTimer and 1 and 2 for the bare loops it is
// held against, and Print pairs names with figures by index.
const std::vector<Loop>& Loops() {
    static const std::vector<Loop> loops{
        {"MMTimer (POSIX service)", MMTimerLoop},
        {"bare timerfd", TimerfdLoop},
        {"bare clock_nanosleep, slack 1", ClockNanosleepLoop},
        {"naive sleep_for", SleepForLoop},
    };
    return loops;
}

struct PeriodResult {
    int period_ms;
    std::vector<TickRecord::Figures> figures;  // in the order of Loops()
};

// Runs every loop at one period, each on its own thread with its own record, and summarises once
// all have ended.
PeriodResult RunPeriod(int period_ms, int ticks) {
    const std::int64_t period_ns = std::int64_t{period_ms} * 1'000'000;
    std::vector<TickRecord> records;
    // The threads hold references into this vector. Without the reserve, a later emplace_back
    // could move the records away from under a running loop.
    records.reserve(Loops().size());
    std::vector<std::thread> threads;
    for (const Loop& loop : Loops()) {
        records.emplace_back(period_ns, ticks);
        threads.emplace_back(loop.run, std::ref(records.back()));
        // With four loops the starts lie 5 ms apart at a 20 ms period and 1.25 ms apart at 5 ms.
        std::this_thread::sleep_for(
            std::chrono::nanoseconds(period_ns / static_cast<std::int64_t>(Loops().size())));
    }
    // Joining makes every stamp visible here, so the records can be read without a lock.
    for (std::thread& thread : threads) {
        thread.join();
    }
    PeriodResult result{period_ms, {}};
    for (const TickRecord& record : records) {
        result.figures.push_back(record.Summarise());
    }
    return result;
}

void Print(const PeriodResult& result, int ticks) {
    std::printf("\nPeriod %d ms, %d ticks; lateness against the deadline each tick serves\n",
                result.period_ms, ticks);
    std::printf("%-30s %8s %8s %8s %6s %9s %10s %6s\n", "loop", "p50 us", "p99 us", "max us", "missed",
                "phase us", "drift us", "cpu %");
    for (std::size_t i = 0; i < Loops().size(); ++i) {
        const TickRecord::Figures& f = result.figures[i];
        std::printf("%-30s %8.1f %8.1f %8.1f %6ld %9.1f %10.1f %6.3f\n", Loops()[i].name, f.p50_us, f.p99_us,
                    f.max_us, f.missed, f.phase_us, f.drift_us, f.cpu_percent);
    }
}

struct StopFigures {
    double p50_us;
    double max_us;
};

// Stops a 100 ms timer at varied points between two ticks.
StopFigures MeasureStops(int rounds) {
    // One timer serves all rounds, being enabled and disabled again in each; only the disabling is
    // timed.
    MMTimer timer;
    std::atomic<int> ticks{0};
    timer.SetInterval(100);
    timer.SetResolution(kResolutionMs);
    timer.SetOnTimer([&ticks](MMTimer&) {
        ticks.fetch_add(1);
        ticks.notify_one();
    });
    std::vector<double> durations_us;
    for (int round = 0; round < rounds; ++round) {
        // Read before enabling, so the wait below ends with this round's first tick, even if that
        // comes before the wait begins.
        const int before = ticks.load();
        timer.SetEnabled(true);
        ticks.wait(before);
        // Ten rounds wait 10, 18, 26 and so on up to 82 ms after the tick. The delay stays below
        // 90 ms for any number of rounds, short of the next tick at 100.
        std::this_thread::sleep_for(std::chrono::milliseconds(10 + 80 * round / rounds));
        const std::int64_t start = MonotonicNs();
        timer.SetEnabled(false);
        durations_us.push_back(static_cast<double>(MonotonicNs() - start) / 1000.0);
    }
    std::sort(durations_us.begin(), durations_us.end());
    // The lower median: of 10 values, index 4. Parse accepts only positive counts, so there is at
    // least one value.
    return {durations_us[(durations_us.size() - 1) / 2], durations_us.back()};
}

// Judges MMTimer's figures and prints the verdicts; the stop times are printed without a target.
void PrintTargets(const std::vector<PeriodResult>& results, const StopFigures& stops) {
    std::printf("\nTargets\n");
    for (const PeriodResult& result : results) {
        // The better of timerfd and clock_nanosleep is the yardstick; sleep_for is left out. With
        // an MMTimer p99 of 60 us against 50 and 70, the ratio is 60 / 50 = 1.20 and the target is
        // met.
        const double best_bare = std::min(result.figures[1].p99_us, result.figures[2].p99_us);
        const double ratio = result.figures[0].p99_us / best_bare;
        std::printf("  %2d ms: MMTimer p99 / better bare loop p99 = %.2f (target <= 1.3) %s\n",
                    result.period_ms, ratio, ratio <= 1.3 ? "met" : "MISSED");
        // Deadlines skipped after a stall are by design, not drift: drift is
        // the last tick's distance from the grid.
        const double drift = std::abs(result.figures[0].phase_us);
        std::printf(
            "  %2d ms: MMTimer off the grid after the last tick = %.1f us, %ld deadlines "
            "skipped (target < 1000 us) %s\n",
            result.period_ms, drift, result.figures[0].missed, drift < 1000.0 ? "met" : "MISSED");
        // The CPU target applies to this period alone, as a shorter one wakes more often for the
        // same time.
        if (result.period_ms == 20) {
            const double cpu = result.figures[0].cpu_percent;
            std::printf("  20 ms: MMTimer CPU = %.3f %% of a core (target < 1) %s\n", cpu,
                        cpu < 1.0 ? "met" : "MISSED");
        }
    }
    std::printf("  SetEnabled(false) at a 100 ms period: median %.1f us, max %.1f us\n", stops.p50_us,
                stops.max_us);
}

}  // namespace
}  // namespace vellumar::bench

int main(int argc, char** argv) {
    using namespace vellumar::bench;
    const Options options = Parse(argc, argv);
    std::vector<PeriodResult> results;
    // The periods run one after the other, so the loops of one don't load the other.
    for (const int period_ms : {5, 20}) {
        results.push_back(RunPeriod(period_ms, options.ticks));
        Print(results.back(), options.ticks);
    }
    // By now all loop threads have been joined, so none of them disturbs the stop times.
    const StopFigures stops = MeasureStops(options.stops);
    PrintTargets(results, stops);
    // A missed target shows only in the printed text, not in the exit status.
    return 0;
}
