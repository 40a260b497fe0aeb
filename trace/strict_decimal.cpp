#include "trace/strict_decimal.h"

namespace vellumar {

DecimalStatus ParseStrictInt32(std::string_view text, std::int32_t& value) {
    if (text.empty()) {
        return DecimalStatus::kEmpty;
    }
    const bool negative = text.front() == '-';
    if (negative) {
        text.remove_prefix(1);
        if (text.empty()) {
            return DecimalStatus::kNotANumber;
        }
    }
    // One past INT32_MAX, the magnitude of INT32_MIN. Accumulation stops growing
    // beyond it, so a field of a million digits cannot overflow.
    constexpr std::int64_t kLimit = std::int64_t{1} << 31;
    std::int64_t magnitude = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return DecimalStatus::kNotANumber;
        }
        if (magnitude <= kLimit) {
            magnitude = magnitude * 10 + (c - '0');
        }
    }
    if (magnitude > (negative ? kLimit : kLimit - 1)) {
        return DecimalStatus::kOutOfRange;
    }
    value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
    return DecimalStatus::kOk;
}

}  // namespace vellumar
