#include "engine/recorder_labels.h"

namespace vellumar {

bool RecorderLabels::Store(const RecorderReading& reading) {
    std::lock_guard lock(mutex_);
    // A failed pointer read keeps the last known position on the labels.
    const RecorderReading previous = reading_;
    reading_ = reading;
    if (!reading.has_position && previous.has_position) {
        reading_.has_position = true;
        reading_.x = previous.x;
        reading_.y = previous.y;
    }
    fresh_ = true;
    return MoreThanTheCount();
}

bool RecorderLabels::MoreThanTheCount() const {
    return !taken_shown_ || reading_.has_position != taken_.has_position || reading_.x != taken_.x ||
           reading_.y != taken_.y || reading_.button_code != taken_.button_code;
}

void RecorderLabels::Begin() {
    std::lock_guard lock(mutex_);
    taken_shown_ = false;
}

bool RecorderLabels::ClaimRequest() {
    std::lock_guard lock(mutex_);
    const bool must_request = !request_pending_;
    request_pending_ = true;
    return must_request;
}

std::optional<RecorderLabels::Taken> RecorderLabels::Take() {
    std::lock_guard lock(mutex_);
    request_pending_ = false;
    if (!fresh_) return std::nullopt;
    fresh_ = false;
    const Taken taken{reading_, MoreThanTheCount()};
    taken_ = reading_;
    taken_shown_ = true;
    return taken;
}

}  // namespace vellumar
