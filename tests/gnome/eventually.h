#pragma once

#include <chrono>
#include <thread>

namespace vellumar::testing {

// Whether holds() comes true within the timeout, asked every 5 ms.
template <typename Condition>
bool Eventually(Condition holds, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!holds()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace vellumar::testing
