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
    std::string digits = std::to_string(value);
    for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<std::size_t>(at), ",");
    return digits;
}

}  // namespace vellumar
