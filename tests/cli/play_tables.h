#pragma once

#include <cstdint>
#include <vector>

#include "trace/play_table.h"

namespace vellumar::testing {

// A table of count samples holding these lines; count defaults to them all.
inline PlayTable TableOf(const std::vector<TracePoint>& lines, std::uint32_t count) {
    PlayTable table(count);
    for (const TracePoint& line : lines) table.Append(line);
    return table;
}

inline PlayTable TableOf(const std::vector<TracePoint>& lines) {
    return TableOf(lines, static_cast<std::uint32_t>(lines.size()));
}

}  // namespace vellumar::testing
