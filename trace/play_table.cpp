/*
 * Keeps appended samples in chunks allocated on demand and finds them by index.
 */
#include "trace/play_table.h"

namespace vellumar {

void PlayTable::Append(const TracePoint& point) {
    if (stored_ >= count_) return;
    if (stored_ % kChunkSamples == 0)
        chunks_.push_back(std::make_unique_for_overwrite<TracePoint[]>(kChunkSamples));
    chunks_.back()[stored_ % kChunkSamples] = point;
    ++stored_;
}

TracePoint PlayTable::At(std::uint32_t index) const {
    if (index >= stored_) return {};
    // Index 5000 is chunk 1, slot 904, as a chunk holds 4096.
    return chunks_[index >> kChunkBits][index & (kChunkSamples - 1)];
}

}  // namespace vellumar
