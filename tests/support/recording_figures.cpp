#include "tests/support/recording_figures.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "engine/recorder.h"
#include "timer/posix/posix_timer_service.h"

namespace vellumar::figures {

namespace {

using namespace std::chrono_literals;

class TimedSink final : public RecordingSink {
public:
    void Take(const RecordedSample& sample) override {
        std::lock_guard lock(mutex_);
        samples_.push_back({Clock::now(), {sample.point.X, sample.point.Y}});
    }
    void Finished(RecordingEnd) override {}
    std::vector<TimedPixel> Samples() {
        std::lock_guard lock(mutex_);
        return samples_;
    }

private:
    std::mutex mutex_;
    std::vector<TimedPixel> samples_;
};

}  // namespace

Pixel PathPoint(int index) { return {100 + (index * 7) % 800, 100 + (index * 13) % 500}; }

double Percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(share * static_cast<double>(values.size() - 1))];
}

std::vector<TimedPixel> MoveOnSchedule(Hand& hand, std::chrono::microseconds period,
                                       const std::atomic<bool>& stop, Clock::time_point first) {
    std::vector<TimedPixel> moves;
    auto next = first;
    std::this_thread::sleep_until(next);
    for (int index = 0; !stop; ++index) {
        // Noted as the move begins: a reading may show it before the hand's
        // own call returns, and one taken while it travels is one move late.
        moves.push_back({Clock::now(), PathPoint(index)});
        hand.Move(PathPoint(index));
        next += period;
        std::this_thread::sleep_until(next);
    }
    return moves;
}

void RecordingFidelity(Desktop& desktop, Hand& hand, int interval_ms) {
    PosixTimerService timers;
    Recorder recorder(desktop, timers);
    TimedSink sink;
    std::atomic<bool> stop{false};
    std::vector<TimedPixel> moves;
    const std::chrono::milliseconds interval(interval_ms);
    recorder.Start({interval_ms, false}, sink);
    while (sink.Samples().empty()) std::this_thread::sleep_for(200us);
    // Each move half an interval before a tick, so that a sample is at the
    // hand's position when its reading shows a move within half an interval,
    // wherever the clock puts the recorder's ticks: ticks that fell just
    // after the moves would judge only the phase of the two clocks.
    const Clock::time_point first = sink.Samples().front().at + 100ms + interval / 2;
    std::thread mover([&] { moves = MoveOnSchedule(hand, 2 * interval, stop, first); });
    std::this_thread::sleep_for(3s);
    recorder.Stop();
    stop = true;
    mover.join();

    const std::vector<TimedPixel> samples = sink.Samples();
    // The move in effect at a time; moves.end() before the first.
    const auto move_at = [&moves](Clock::time_point at) {
        const auto after =
            std::upper_bound(moves.begin(), moves.end(), at,
                             [](Clock::time_point time, const TimedPixel& move) { return time < move.at; });
        return after == moves.begin() ? moves.end() : std::prev(after);
    };
    int judged = 0;
    int exact = 0;
    int late = 0;
    // A reader that takes at each tick what it asked for at the tick before
    // (X11's) shows the hand where it was then: as exact, a tick behind.
    int tick_before = 0;
    std::vector<double> intervals;
    for (std::size_t index = 0; index < samples.size(); ++index) {
        if (index > 0) {
            intervals.push_back(
                std::chrono::duration<double, std::milli>(samples[index].at - samples[index - 1].at).count());
        }
        const auto move = move_at(samples[index].at);
        if (move == moves.end()) continue;
        ++judged;
        if (move->position == samples[index].position) {
            ++exact;
        } else if (move != moves.begin() && std::prev(move)->position == samples[index].position) {
            ++late;
        }
        const auto before = move_at(samples[index].at - interval);
        if (before != moves.end()
                ? before->position == samples[index].position
                : move != moves.begin() && std::prev(move)->position == samples[index].position)
            ++tick_before;
    }
    const double count = std::max(judged, 1);
    std::printf(
        "[ figures ] %-8s recording at %2d ms: %4d samples after the first move, hand's position at the tick "
        "%5.1f %%, one move late %5.1f %%, other %5.1f %%; at the tick before %5.1f %%; interval p50 %5.2f "
        "ms "
        "p99 %5.2f ms\n",
        desktop.Name().c_str(), interval_ms, judged, 100.0 * exact / count, 100.0 * late / count,
        100.0 * (judged - exact - late) / count, 100.0 * tick_before / count, Percentile(intervals, 0.5),
        Percentile(intervals, 0.99));
}

void RecordFor5s(Desktop& desktop, int interval_ms) {
    PosixTimerService timers;
    Recorder recorder(desktop, timers);
    TimedSink sink;
    recorder.Start({interval_ms, false}, sink);
    std::this_thread::sleep_for(5s);
    recorder.Stop();
}

void MoveToReadingDelay(Desktop& desktop, Hand& hand, const std::function<std::optional<Pixel>()>& position,
                        const char* source) {
    std::vector<double> delays;
    std::vector<double> from_taken;
    int unseen = 0;
    for (int index = 0; index < 200; ++index) {
        const Pixel target = PathPoint(index);
        const auto start = Clock::now();
        hand.Move(target);
        hand.AwaitTaken();
        const auto taken = Clock::now();
        while (position() != target && Clock::now() - start < 500ms) std::this_thread::sleep_for(200us);
        if (position() == target) {
            const auto seen = Clock::now();
            delays.push_back(std::chrono::duration<double, std::milli>(seen - start).count());
            from_taken.push_back(std::chrono::duration<double, std::milli>(seen - taken).count());
        } else {
            ++unseen;
        }
        std::this_thread::sleep_for(10ms);
    }
    std::printf(
        "[ figures ] %-8s %-11s move of the hand to a reading showing it: p50 %6.2f ms p99 %6.2f ms (from "
        "the "
        "display server's taking of it p50 %6.2f ms p99 %6.2f ms), %d of 200 not seen in 500 ms\n",
        desktop.Name().c_str(), source, Percentile(delays, 0.5), Percentile(delays, 0.99),
        Percentile(from_taken, 0.5), Percentile(from_taken, 0.99), unseen);
}

double CpuMilliseconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int index = 3; fields >> field && index <= 15; ++index) {
        if (index >= 14) ticks += std::stod(field);
    }
    return ticks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace vellumar::figures
