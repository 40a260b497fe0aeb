#pragma once

#include <cstdint>

namespace vellumar {

// Bit 0 is the left button, bit 1 the right one; other values can only come
// from a hand-edited file and are kept as read.
enum ButtonCode : std::int32_t {
    kNoButton = 0,
    kLeftButton = 1,
    kRightButton = 2,
    kBothButtons = 3,
};

// Whether a code is one of the four above.
constexpr bool IsButtonCode(std::int32_t code) { return code >= kNoButton && code <= kBothButtons; }

// One sample: pointer position in desktop pixels (0,0 at the top left of the
// primary monitor, so other monitors may give negative values) and the button code.
struct TracePoint {
    std::int32_t X = 0;
    std::int32_t Y = 0;
    std::int32_t Buttons = 0;

    friend bool operator==(const TracePoint&, const TracePoint&) = default;
};

}  // namespace vellumar
