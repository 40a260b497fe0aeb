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

}  // namespace vellumar
