#include "trace/play_table.h"

#include <utility>

namespace vellumar {

PlayTable::PlayTable(std::uint32_t count, std::vector<TracePoint> lines) : count_(count), lines_(std::move(lines)) {
    if (lines_.size() > count_) lines_.resize(count_);
}

TracePoint PlayTable::At(std::uint32_t index) const {
    if (index >= count_ || index >= lines_.size()) return {};
    return lines_[index];
}

}  // namespace vellumar
