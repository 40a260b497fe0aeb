#pragma once

#include <string>
#include <string_view>

namespace vellumar::cli {

// text with every byte sequence that is not UTF-8 replaced by U+FFFD, so a
// file name from a file system that allows any bytes can go into JSON and XML,
// which must be UTF-8.
std::string ValidUtf8(std::string_view text);

}  // namespace vellumar::cli
