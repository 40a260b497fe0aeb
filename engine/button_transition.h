#pragma once

#include <cstdint>
#include <optional>

#include "platform/desktop.h"

namespace vellumar {

// The one event that moves the pointer to a sample and presses or releases
// every button whose state differs from the previous sample's. Nothing when
// either code is not a button code (0 to 3).
std::optional<PointerEvent> TransitionEvent(std::int32_t previous_code, std::int32_t new_code, Pixel target);

}  // namespace vellumar
