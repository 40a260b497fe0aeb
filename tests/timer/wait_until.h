#pragma once

#include <chrono>
#include <thread>

namespace vellumar::testing {

// Polls until the condition holds. The limit only keeps a broken timer from
// hanging the test run; it is far beyond any expected wait.
template <typename Condition>
bool WaitUntil(Condition condition) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > limit) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

}  // namespace vellumar::testing
