#include "trace/sample_line.h"

#include <charconv>
#include <string>

#include "trace/message_text.h"
#include "trace/strict_decimal.h"
#include "trace/trace_error.h"

namespace vellumar {

namespace {

[[noreturn]] void ThrowInvalidSample(std::string_view line, std::string_view file_name,
                                     std::size_t line_number, std::string_view reason) {
    throw TraceError("\"" + std::string(file_name) + "\" line " + std::to_string(line_number) + ": " +
                     QuotedForMessage(line) + " is not a valid sample (" + std::string(reason) + ")");
}

std::int32_t ParseField(std::string_view field, std::string_view field_name, std::string_view line,
                        std::string_view file_name, std::size_t line_number) {
    std::int32_t value = 0;
    std::string_view problem;
    switch (ParseStrictInt32(field, value)) {
        case DecimalStatus::kOk: return value;
        case DecimalStatus::kEmpty: problem = " is empty"; break;
        case DecimalStatus::kNotANumber: problem = " is not a number"; break;
        case DecimalStatus::kOutOfRange: problem = " is out of range"; break;
    }
    ThrowInvalidSample(line, file_name, line_number, std::string(field_name) + std::string(problem));
}

// The common line in one pass: fields of at most ten digits, each followed by
// ',' or, for the last one, by the end of the line. Anything else, including
// long runs of leading zeros, is left to the full parser, which also explains
// the fault.
bool ParseShortSample(std::string_view line, TracePoint& point) {
    std::int32_t* const fields[] = {&point.X, &point.Y, &point.Buttons};
    const char* p = line.data();
    const char* const end = p + line.size();
    for (std::int32_t* const field : fields) {
        const bool negative = p != end && *p == '-';
        if (negative) {
            ++p;
        }
        const char* const digits = p;
        // Unsigned, so that a long run wraps instead of overflowing; such a run
        // is rejected by its length below.
        std::uint64_t magnitude = 0;
        while (p != end && static_cast<unsigned char>(*p - '0') < 10) {
            magnitude = magnitude * 10 + static_cast<unsigned char>(*p - '0');
            ++p;
        }
        if (p == digits || p - digits > 10 || magnitude > (negative ? 2147483648U : 2147483647U)) {
            return false;
        }
        const auto signed_magnitude = static_cast<std::int64_t>(magnitude);
        *field = static_cast<std::int32_t>(negative ? -signed_magnitude : signed_magnitude);
        if (field != &point.Buttons) {
            if (p == end || *p != ',') {
                return false;
            }
            ++p;
        }
    }
    return p == end;
}

TracePoint ParseSampleLineFully(std::string_view line, std::string_view file_name, std::size_t line_number) {
    if (line.empty()) {
        ThrowInvalidSample(line, file_name, line_number, "the line is empty");
    }
    const std::size_t x_end = line.find(',');
    if (x_end == std::string_view::npos) {
        ThrowInvalidSample(line, file_name, line_number, "Y and Buttons are missing");
    }
    TracePoint point;
    point.X = ParseField(line.substr(0, x_end), "X", line, file_name, line_number);

    const std::string_view after_x = line.substr(x_end + 1);
    const std::size_t y_end = after_x.find(',');
    if (y_end == std::string_view::npos) {
        ThrowInvalidSample(line, file_name, line_number, "Buttons is missing");
    }
    point.Y = ParseField(after_x.substr(0, y_end), "Y", line, file_name, line_number);
    point.Buttons = ParseField(after_x.substr(y_end + 1), "Buttons", line, file_name, line_number);
    return point;
}

}  // namespace

std::size_t FormatSampleLine(const TracePoint& point, char* out) {
    char* const end = out + kMaxSampleLineLength;
    char* next = std::to_chars(out, end, point.X).ptr;
    *next++ = ',';
    next = std::to_chars(next, end, point.Y).ptr;
    *next++ = ',';
    next = std::to_chars(next, end, point.Buttons).ptr;
    return static_cast<std::size_t>(next - out);
}

// The start-position slider re-reads the whole trace file at every move, so
// the common line takes a single pass without building any substring.
TracePoint ParseSampleLine(std::string_view line, std::string_view file_name, std::size_t line_number) {
    TracePoint point;
    if (ParseShortSample(line, point)) {
        return point;
    }
    return ParseSampleLineFully(line, file_name, line_number);
}

}  // namespace vellumar
