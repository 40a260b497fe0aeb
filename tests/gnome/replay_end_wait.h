#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "engine/replayer.h"

namespace vellumar::testing {

// Where a replay's end is awaited on another thread than its timer's.
class ReplayEndWait final : public ReplayEvents {
public:
    void Progress(std::uint32_t) override {}
    void Finished(ReplayEnd end, const std::string& failure) override {
        std::lock_guard lock(mutex_);
        end_ = std::pair{end, failure};
        changed_.notify_all();
    }
    // How the replay ended and why; nothing when it did not within timeout.
    std::optional<std::pair<ReplayEnd, std::string>> Await(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, timeout, [this] { return end_.has_value(); });
        return end_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<std::pair<ReplayEnd, std::string>> end_;
};

}  // namespace vellumar::testing
