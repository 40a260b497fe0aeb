/*
 * Passes the newest recorder reading from the timer thread to the window thread under one mutex; a
 * later reading overwrites one not yet taken.
 */
#include "engine/recorder_labels.h"

namespace vellumar {

void RecorderLabels::Store(const RecorderReading& reading) {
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
}

bool RecorderLabels::ClaimRequest() {
    std::lock_guard lock(mutex_);
    const bool must_request = !request_pending_;
    request_pending_ = true;
    return must_request;
}

std::optional<RecorderReading> RecorderLabels::Take() {
    std::lock_guard lock(mutex_);
    // Cleared even when nothing is fresh, or ClaimRequest would keep returning false and the
    // labels would stop updating.
    request_pending_ = false;
    // StopClick also takes directly, so a request still queued can find nothing new here.
    if (!fresh_) return std::nullopt;
    fresh_ = false;
    return reading_;
}

}  // namespace vellumar
