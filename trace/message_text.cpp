#include "trace/message_text.h"

#include <cstddef>

namespace vellumar {

namespace {

constexpr std::size_t kMaxQuotedLength = 40;

bool Continues(std::string_view text, std::size_t at) {
    return at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
}

// The bytes of the UTF-8 character of two bytes or more that starts at
// start; 0 where none does.
std::size_t MultiByteCharacterAt(std::string_view text, std::size_t start) {
    const auto lead = static_cast<unsigned char>(text[start]);
    const std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                               : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                              : 0;
    for (std::size_t i = 1; i < length; ++i) {
        if (!Continues(text, start + i)) return 0;
    }
    return length;
}

}  // namespace

// UTF-8 characters are kept, as every other message keeps them; control
// characters and bytes that are no UTF-8 show as "?".
std::string QuotedForMessage(std::string_view text) {
    std::string quoted = "\"";
    std::size_t at = 0;
    for (std::size_t shown = 0; at < text.size() && shown < kMaxQuotedLength; ++shown) {
        const std::size_t length = MultiByteCharacterAt(text, at);
        if (length > 0) {
            quoted.append(text.substr(at, length));
            at += length;
        } else {
            const char c = text[at++];
            quoted += (c >= ' ' && c <= '~') ? c : '?';
        }
    }
    quoted += at < text.size() ? "...\"" : "\"";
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
