/*
 * Prepares untrimmed file text and large counts for use inside messages.
 */
#include "trace/message_text.h"

#include <cstddef>

namespace vellumar {

namespace {

constexpr std::size_t kMaxQuotedLength = 40;

}  // namespace

std::string QuotedForMessage(std::string_view text) {
    const bool cut = text.size() > kMaxQuotedLength;
    if (cut) {
        text = text.substr(0, kMaxQuotedLength);
    }
    std::string quoted = "\"";
    for (const char c : text) {
        quoted += (c >= ' ' && c <= '~') ? c : '?';
    }
    quoted += cut ? "...\"" : "\"";
    return quoted;
}

std::string WithThousandsSeparators(std::uint64_t value) {
    const std::string digits = std::to_string(value);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before each digit with a multiple of three digits left, itself included:
        // 1234567 gets them at i = 1 and i = 4, giving 1,234,567.
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

}  // namespace vellumar
