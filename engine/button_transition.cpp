#include "engine/button_transition.h"

#include "platform/desktop.h"
#include "trace/trace_point.h"

namespace vellumar {

namespace {

bool IsButtonCode(std::int32_t code) { return code >= kNoButton && code <= kBothButtons; }

std::uint32_t ButtonChange(std::int32_t previous_code, std::int32_t new_code, std::int32_t button_bit,
                           std::uint32_t down_flag, std::uint32_t up_flag) {
    const bool was_down = (previous_code & button_bit) != 0;
    const bool is_down = (new_code & button_bit) != 0;
    if (is_down && !was_down) return down_flag;
    if (was_down && !is_down) return up_flag;
    return 0;
}

}  // namespace

std::optional<std::uint32_t> TransitionFlags(std::int32_t previous_code, std::int32_t new_code) {
    if (!IsButtonCode(previous_code) || !IsButtonCode(new_code)) return std::nullopt;
    return MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE |
           ButtonChange(previous_code, new_code, kLeftButton, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP) |
           ButtonChange(previous_code, new_code, kRightButton, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP);
}

}  // namespace vellumar
