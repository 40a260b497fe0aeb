#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/replayer.h"
#include "platform/desktop.h"
#include "trace/play_table.h"
#include "trace/trace_point.h"

namespace vellumar::testing {

// What the engine's replayer tells, kept for the test's thread; before_sample,
// where set, runs on the timer thread after each tick with the samples played
// so far, so ahead of the next one (the person's hand, in a test).
class ReplayEnding final : public ReplayEvents {
public:
    explicit ReplayEnding(std::function<void(std::uint32_t)> before_sample = {})
        : before_sample_(std::move(before_sample)) {}

    void Progress(std::uint32_t position) override;
    void Finished(ReplayEnd end, const std::string& failure) override;

    // How the replay ended, once it has; nothing within the timeout.
    std::optional<std::pair<ReplayEnd, std::string>> Await(std::chrono::milliseconds timeout);
    std::uint32_t Progress() const { return progress_; }

private:
    std::function<void(std::uint32_t)> before_sample_;
    std::atomic<std::uint32_t> progress_{0};
    std::mutex mutex_;
    std::condition_variable finished_;
    std::optional<ReplayEnd> end_;
    std::string failure_;
};

struct ReplayOutcome {
    ReplayEnd end = ReplayEnd::Stopped;
    // Empty unless end is Failed.
    std::string failure;
    // Samples played, the one whose injection failed or was refused included.
    std::uint32_t played = 0;
};

// Plays the samples once through the engine's own replayer on the real
// timer, as the program does, and waits for its end (a replay that has not
// ended within a minute is stopped, and ends Stopped).
ReplayOutcome PlayAsReplayer(Desktop& desktop, const std::vector<TracePoint>& samples,
                             std::chrono::milliseconds interval,
                             const std::function<void(std::uint32_t)>& before_sample = {});

// Samples spread evenly along a straight path, with these button codes (1
// left, 2 right, 3 both; one per sample, repeated).
std::vector<TracePoint> PathSamples(Pixel from, Pixel to, std::size_t samples, const std::vector<int>& codes);

PlayTable TableOf(const std::vector<TracePoint>& samples);

inline Pixel PixelOf(const TracePoint& sample) { return {sample.X, sample.Y}; }

}  // namespace vellumar::testing
