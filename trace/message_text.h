#pragma once

#include <string>
#include <string_view>

namespace vellumar {

// text in double quotes for an error message: cut to a few dozen characters
// (a damaged file may hold a line of a megabyte) and with bytes that would not
// print shown as '?'.
std::string QuotedForMessage(std::string_view text);

}  // namespace vellumar
