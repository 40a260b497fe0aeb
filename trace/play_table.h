#pragma once

#include <vector>

#include "trace/trace_point.h"

namespace vellumar {

// The replay table: filled from a trace file before a replay or a preview, read
// by the replay tick. Refilled only while no replay runs.
using PlayTable = std::vector<TracePoint>;

}  // namespace vellumar
