#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vellumar {

// text in double quotes for an error message: cut to a few dozen characters
// (a damaged file may hold a line of a megabyte) and with bytes that would not
// print shown as '?'.
std::string QuotedForMessage(std::string_view text);

// A count as a person reads it in a message: 99,999,999.
std::string WithThousandsSeparators(std::uint64_t value);

}  // namespace vellumar
