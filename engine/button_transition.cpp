#include "engine/button_transition.h"

#include "trace/trace_point.h"

namespace vellumar {

namespace {

// Going from kLeftButton to kRightButton gives Release for the left bit and Press for the right.
ButtonAction ButtonChange(std::int32_t previous_code, std::int32_t new_code, std::int32_t button_bit) {
    const bool was_down = (previous_code & button_bit) != 0;
    const bool is_down = (new_code & button_bit) != 0;
    if (is_down && !was_down) return ButtonAction::Press;
    if (was_down && !is_down) return ButtonAction::Release;
    return ButtonAction::Keep;
}

}  // namespace

std::optional<PointerEvent> TransitionEvent(std::int32_t previous_code, std::int32_t new_code, Pixel target) {
    // Checked before any bit is tested: -1, for one, has every bit set and would read as both
    // buttons down.
    if (!IsButtonCode(previous_code) || !IsButtonCode(new_code)) return std::nullopt;
    return PointerEvent{target, ButtonChange(previous_code, new_code, kLeftButton),
                        ButtonChange(previous_code, new_code, kRightButton)};
}

}  // namespace vellumar
