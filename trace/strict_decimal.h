#pragma once

#include <cstdint>
#include <string_view>

namespace vellumar {

enum class DecimalStatus {
    kOk,
    kEmpty,
    kNotANumber,
    kOutOfRange,
};

// Converts an optional '-' followed by one or more decimal digits and nothing
// else, the exact form the trace files are written in; no blanks, no '+'.
// value is set only on kOk. A string of digits too long for 32 bits is
// kOutOfRange, one with any other character kNotANumber.
DecimalStatus ParseStrictInt32(std::string_view text, std::int32_t& value);

}  // namespace vellumar
