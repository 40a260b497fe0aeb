#pragma once

#include <cstdint>

namespace vellumar {

// The id after last that is neither 0 (which means "no timer" to callers) nor
// held by a running timer, wrapping round after the largest; last is updated.
template <typename Timers>
std::uint32_t NextFreeTimerId(std::uint32_t& last, const Timers& running) {
    do {
        ++last;
    } while (last == 0 || running.contains(last));
    return last;
}

}  // namespace vellumar
