#pragma once

#include <cstdint>

#include "platform/desktop.h"

namespace vellumar::testing {

// An injected event written as the flag word the tests' tables use: 0x8001
// for the move, 0x02 and 0x04 for the left button's press and release, 0x08
// and 0x10 for the right one's.
inline std::uint32_t EventFlags(const PointerEvent& event) {
    const auto bits = [](ButtonAction action, std::uint32_t press, std::uint32_t release) -> std::uint32_t {
        if (action == ButtonAction::Press) return press;
        if (action == ButtonAction::Release) return release;
        return 0;
    };
    return (event.move_to ? 0x8001U : 0U) | bits(event.left, 0x02, 0x04) | bits(event.right, 0x08, 0x10);
}

}  // namespace vellumar::testing
