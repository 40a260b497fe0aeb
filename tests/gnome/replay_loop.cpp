#include "tests/gnome/replay_loop.h"

#include "timer/posix/posix_timer_service.h"

namespace vellumar::testing {

void ReplayEnding::Progress(std::uint32_t position) {
    progress_ = position;
    if (before_sample_) before_sample_(position);
}

void ReplayEnding::Finished(ReplayEnd end, const std::string& failure) {
    std::lock_guard lock(mutex_);
    end_ = end;
    failure_ = failure;
    finished_.notify_all();
}

std::optional<std::pair<ReplayEnd, std::string>> ReplayEnding::Await(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    if (!finished_.wait_for(lock, timeout, [&] { return end_.has_value(); })) return std::nullopt;
    return std::pair{*end_, failure_};
}

ReplayOutcome PlayAsReplayer(Desktop& desktop, const std::vector<TracePoint>& samples,
                             std::chrono::milliseconds interval,
                             const std::function<void(std::uint32_t)>& before_sample) {
    PosixTimerService timers;
    ReplayEnding ending(before_sample);
    Replayer replayer(desktop, timers);
    ReplayParameters parameters;
    parameters.interval_ms = static_cast<int>(interval.count());
    replayer.Start(TableOf(samples), parameters, ending);
    ReplayOutcome outcome;
    if (const auto end = ending.Await(std::chrono::minutes(1))) {
        outcome.end = end->first;
        outcome.failure = end->second;
    }
    replayer.Stop();
    outcome.played = ending.Progress();
    return outcome;
}

std::vector<TracePoint> PathSamples(Pixel from, Pixel to, std::size_t samples,
                                    const std::vector<int>& codes) {
    std::vector<TracePoint> path;
    for (std::size_t index = 0; index < samples; ++index) {
        const auto share = [&](std::int32_t a, std::int32_t b) {
            return static_cast<std::int32_t>(
                a + (static_cast<std::int64_t>(b) - a) * static_cast<std::int64_t>(index) /
                        static_cast<std::int64_t>(samples > 1 ? samples - 1 : 1));
        };
        path.push_back({share(from.x, to.x), share(from.y, to.y), codes[index % codes.size()]});
    }
    return path;
}

PlayTable TableOf(const std::vector<TracePoint>& samples) {
    PlayTable table(static_cast<std::uint32_t>(samples.size()));
    for (const TracePoint& sample : samples) table.Append(sample);
    return table;
}

}  // namespace vellumar::testing
