#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vellumar::cli {

// "1 sample", "1,234 samples".
std::string CountOf(std::uint64_t count, std::string_view singular, std::string_view plural);

// A length of time for a person: "240 ms", "24.7 s", "12 min 3 s", "2 h 5 min".
std::string FormatLength(std::uint64_t milliseconds);

// A time left on a clock face, in whole seconds rounded up: "0:07", "12:03",
// "2:05:00".
std::string FormatClock(std::uint64_t milliseconds);

}  // namespace vellumar::cli
