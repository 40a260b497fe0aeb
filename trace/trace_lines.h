#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "trace/trace_point.h"

namespace vellumar {

// The recording buffer. Samples are kept as integers in fixed-size chunks, so
// appending never moves what is already stored (no long copy on the timer
// thread when a big recording grows) and the cost stays near 12 bytes a sample.
// Their text form is produced when the buffer is written to a file.
//
// Not synchronised: the recorder tick appends while recording, the window thread
// reads only after the timer has stopped.
class TraceLines {
public:
    TraceLines();

    // Back to an empty recording, releasing all but the first chunk.
    void Reset();

    // Appends one sample; allocates only when the current chunk is full.
    void Append(const TracePoint& point);

    std::uint32_t Count() const { return count_; }
    // Throws std::out_of_range for an index at or beyond Count().
    const TracePoint& At(std::uint32_t index) const;

    // Bytes held by the buffer, for the memory benchmark.
    std::size_t CapacityBytes() const;

private:
    static constexpr std::uint32_t kChunkSamples = 1U << 16;
    using Chunk = std::unique_ptr<TracePoint[]>;

    std::vector<Chunk> chunks_;
    std::uint32_t count_ = 0;
};

}  // namespace vellumar
