#include "platform/wayland/gnome/cursor_track.h"

#include <algorithm>
#include <chrono>

namespace vellumar::gnome {

void CursorTrack::StreamSize(ScreenSize size) {
    {
        std::lock_guard lock(mutex_);
        size_ = size;
        watch_.SetMonitor(size);
    }
    changed_.notify_all();
}

void CursorTrack::CursorSeen(std::optional<Pixel> position) {
    {
        std::lock_guard lock(mutex_);
        // Two sources at once would overwrite each other's position and both feed the watch.
        if (from_shell_) return;
    }
    Saw(position);
}

void CursorTrack::TakeCursorFromShell() {
    std::lock_guard lock(mutex_);
    from_shell_ = true;
}

void CursorTrack::ShellSaw(std::optional<Pixel> position) { Saw(position); }

void CursorTrack::Saw(std::optional<Pixel> position) {
    {
        std::lock_guard lock(mutex_);
        // Tells a pointer reported as hidden from one not reported yet; position_ is empty in both
        // cases.
        reported_ = true;
        position_ = position;
        watch_.Seen(position, std::chrono::steady_clock::now());
    }
    changed_.notify_all();
}

void CursorTrack::StreamEnded(const std::string& why) {
    {
        std::lock_guard lock(mutex_);
        ended_ = why;
    }
    changed_.notify_all();
}

bool CursorTrack::AwaitSize(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    return changed_.wait_until(lock, deadline, [this] { return size_.has_value() || !ended_.empty(); }) &&
           size_.has_value() && ended_.empty();
}

bool CursorTrack::AwaitLanding(Pixel target, std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    return changed_.wait_until(lock, deadline, [&] { return Landed(target) || !ended_.empty(); }) &&
           ended_.empty();
}

bool CursorTrack::Landed(Pixel target) const {
    if (!reported_ || !size_) return false;
    // On a monitor 1920 pixels wide a target x of 2500 becomes 1919, so edge differs from target
    // and a pointer off the monitor counts as landed. With target inside the monitor it does not.
    const Pixel edge{std::clamp(target.x, 0, std::max(size_->width - 1, 0)),
                     std::clamp(target.y, 0, std::max(size_->height - 1, 0))};
    if (!position_) return edge != target;
    return *position_ == edge;
}

ScreenSize CursorTrack::Size() {
    std::lock_guard lock(mutex_);
    return size_.value_or(ScreenSize{});
}

std::optional<Pixel> CursorTrack::Position() {
    std::lock_guard lock(mutex_);
    return position_;
}

std::string CursorTrack::Ended() {
    std::lock_guard lock(mutex_);
    return ended_;
}

void CursorTrack::Injected(Pixel target) {
    std::lock_guard lock(mutex_);
    watch_.Injected(target, std::chrono::steady_clock::now());
}

bool CursorTrack::TakenBack() {
    std::lock_guard lock(mutex_);
    return watch_.TakenBack();
}

void CursorTrack::Forget() {
    std::lock_guard lock(mutex_);
    watch_.Forget();
}

}  // namespace vellumar::gnome
