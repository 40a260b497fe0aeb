#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "trace/trace_point.h"

namespace vellumar {

// The samples of a pair, as a replay reads them: as many as the step file
// counts, of which only the lines the trace file really holds are stored. A
// sample beyond them is 0,0,0, as a missing line reads, and costs no memory,
// so a ten-byte pair promising a hundred million samples stays small.
class PlayTable {
public:
    PlayTable() = default;
    // lines beyond count are dropped.
    PlayTable(std::uint32_t count, std::vector<TracePoint> lines);

    std::uint32_t Count() const { return count_; }
    bool Empty() const { return count_ == 0; }
    // The sample at index, 0,0,0 at and beyond the stored lines and at and
    // beyond Count(): never a read outside the table.
    TracePoint At(std::uint32_t index) const;
    std::size_t StoredLines() const { return lines_.size(); }
    std::size_t CapacityBytes() const { return lines_.capacity() * sizeof(TracePoint); }

private:
    std::uint32_t count_ = 0;
    std::vector<TracePoint> lines_;
};

}  // namespace vellumar
