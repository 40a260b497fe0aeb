#pragma once

#include <cstddef>
#include <string_view>

#include "trace/trace_point.h"

namespace vellumar {

// Longest sample line: three fields of "-2147483648" and two commas.
inline constexpr std::size_t kMaxSampleLineLength = 35;

// Writes "X,Y,Buttons" in decimal into out (at least kMaxSampleLineLength
// bytes) without a line end, and returns the number of characters written.
std::size_t FormatSampleLine(const TracePoint& point, char* out);

// Parses one line without its line end. Each field is a strict signed 32-bit
// decimal: an optional '-', then digits, nothing else. Throws TraceError naming
// file_name and line_number (1-based) when a field is missing, empty, not a
// number or out of range.
TracePoint ParseSampleLine(std::string_view line, std::string_view file_name, std::size_t line_number);

}  // namespace vellumar
