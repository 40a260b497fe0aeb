#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "trace/trace_point.h"

namespace vellumar {

// The samples of a pair, as a replay reads them: as many as the step file
// counts, of which only the lines the trace file really holds are stored. A
// sample beyond them is 0,0,0, as a missing line reads, and costs no memory,
// so a ten-byte pair promising a hundred million samples stays small.
//
// Lines are kept in small fixed-size chunks, so the table never holds more
// than one chunk beyond its lines and filling it never copies what it holds
// (a growing array would need twice the table for a moment).
class PlayTable {
public:
    PlayTable() = default;
    explicit PlayTable(std::uint32_t count) : count_(count) {}

    // Stores the next line's sample; those beyond Count() are dropped.
    void Append(const TracePoint& point);

    std::uint32_t Count() const { return count_; }
    bool Empty() const { return count_ == 0; }
    // The sample at index, 0,0,0 at and beyond the stored lines and at and
    // beyond Count(): never a read outside the table.
    TracePoint At(std::uint32_t index) const;
    std::size_t StoredLines() const { return stored_; }
    std::size_t CapacityBytes() const { return chunks_.size() * kChunkSamples * sizeof(TracePoint); }

private:
    static constexpr std::uint32_t kChunkBits = 12;
    static constexpr std::uint32_t kChunkSamples = 1U << kChunkBits;

    std::uint32_t count_ = 0;
    std::uint32_t stored_ = 0;
    std::vector<std::unique_ptr<TracePoint[]>> chunks_;
};

}  // namespace vellumar
