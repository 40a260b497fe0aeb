#include "trace/trace_lines.h"

#include <stdexcept>
#include <string>

namespace vellumar {

// The first chunk is allocated here rather than at the first Append, so the
// recorder tick allocates nothing during the first 65536 samples.
TraceLines::TraceLines() { chunks_.push_back(std::make_unique<TracePoint[]>(kChunkSamples)); }

void TraceLines::Reset() {
    chunks_.resize(1);
    count_ = 0;
}

void TraceLines::Append(const TracePoint& point) {
    const std::uint32_t chunk = count_ / kChunkSamples;
    if (chunk == chunks_.size()) {
        chunks_.push_back(std::make_unique<TracePoint[]>(kChunkSamples));
    }
    chunks_[chunk][count_ % kChunkSamples] = point;
    ++count_;
}

const TracePoint& TraceLines::At(std::uint32_t index) const {
    if (index >= count_) {
        throw std::out_of_range("TraceLines::At(" + std::to_string(index) + ") with " +
                                std::to_string(count_) + " samples");
    }
    return chunks_[index / kChunkSamples][index % kChunkSamples];
}

std::size_t TraceLines::CapacityBytes() const {
    return sizeof(*this) + chunks_.capacity() * sizeof(Chunk) +
           chunks_.size() * std::size_t{kChunkSamples} * sizeof(TracePoint);
}

}  // namespace vellumar
