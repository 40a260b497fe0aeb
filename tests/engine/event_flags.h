#pragma once

#include <cstdint>

#include "platform/desktop.h"

namespace vellumar::testing {

// An injected event as the tests' tables write it: one flag for the move and
// one for each button's press or release, or-ed together (kMove | kLeftDown).
inline constexpr std::uint32_t kMove = 1U << 0;
inline constexpr std::uint32_t kLeftDown = 1U << 1;
inline constexpr std::uint32_t kLeftUp = 1U << 2;
inline constexpr std::uint32_t kRightDown = 1U << 3;
inline constexpr std::uint32_t kRightUp = 1U << 4;
inline constexpr std::uint32_t kReleaseBoth = kLeftUp | kRightUp;

inline std::uint32_t EventFlags(const PointerEvent& event) {
    const auto bits = [](ButtonAction action, std::uint32_t press, std::uint32_t release) -> std::uint32_t {
        if (action == ButtonAction::Press) return press;
        if (action == ButtonAction::Release) return release;
        return 0;
    };
    return (event.move_to ? kMove : 0U) | bits(event.left, kLeftDown, kLeftUp) |
           bits(event.right, kRightDown, kRightUp);
}

}  // namespace vellumar::testing
