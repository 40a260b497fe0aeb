/*
 * Writes counts and lengths of time as short text, in integer arithmetic throughout. FormatLength
 * rounds to the nearest unit it shows, FormatClock always up.
 */
#include "cli/text_format.h"

#include "trace/message_text.h"

namespace vellumar::cli {

namespace {

std::string TwoDigits(std::uint64_t value) {
    std::string digits = value < 10 ? "0" : "";
    return digits.append(std::to_string(value));
}

}  // namespace

std::string CountOf(std::uint64_t count, std::string_view singular, std::string_view plural) {
    return WithThousandsSeparators(count) + " " + std::string(count == 1 ? singular : plural);
}

std::string FormatLength(std::uint64_t milliseconds) {
    if (milliseconds < 1000) return std::to_string(milliseconds) + " ms";
    const std::uint64_t tenths = (milliseconds + 50) / 100;
    // Each limit is tested on the rounded value, so no part reaches 60: 59,950 ms makes 600 tenths
    // and goes on to "1 min 0 s" instead of "60.0 s".
    if (tenths < 600) return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " s";
    const std::uint64_t seconds = (milliseconds + 500) / 1000;
    if (seconds < 3600) return std::to_string(seconds / 60) + " min " + std::to_string(seconds % 60) + " s";
    const std::uint64_t minutes = (milliseconds + 30'000) / 60'000;
    return std::to_string(minutes / 60) + " h " + std::to_string(minutes % 60) + " min";
}

std::string FormatClock(std::uint64_t milliseconds) {
    // Rounding up keeps "0:00" for a time of exactly 0: 1 ms left still shows "0:01".
    const std::uint64_t seconds = (milliseconds + 999) / 1000;
    if (seconds < 3600) return std::to_string(seconds / 60) + ":" + TwoDigits(seconds % 60);
    return std::to_string(seconds / 3600) + ":" + TwoDigits(seconds / 60 % 60) + ":" +
           TwoDigits(seconds % 60);
}

}  // namespace vellumar::cli
