#include "platform/simulated/simulated_desktop.h"

namespace vellumar {

namespace {
constexpr std::int16_t kKeyDown = static_cast<std::int16_t>(0x8000);
}

SimulatedDesktop::SimulatedDesktop(std::int32_t width, std::int32_t height) : width_(width), height_(height) {}

bool SimulatedDesktop::GetCursorPos(POINT& point) {
    std::lock_guard lock(mutex_);
    if (cursor_reads_fail_) return false;
    point = pointer_;
    return true;
}

bool SimulatedDesktop::SetCursorPos(std::int32_t x, std::int32_t y) {
    std::lock_guard lock(mutex_);
    pointer_ = {x, y};
    actions_.push_back({DesktopAction::Kind::Placement, 0, x, y});
    return true;
}

std::int16_t SimulatedDesktop::GetAsyncKeyState(int virtual_key) {
    std::lock_guard lock(mutex_);
    if (virtual_key < 0 || virtual_key >= static_cast<int>(keys_.size())) return 0;
    return keys_[static_cast<std::size_t>(virtual_key)] ? kKeyDown : 0;
}

void SimulatedDesktop::mouse_event(std::uint32_t flags, std::int32_t dx, std::int32_t dy, std::uint32_t,
                                   std::uintptr_t) {
    std::lock_guard lock(mutex_);
    actions_.push_back({DesktopAction::Kind::MouseEvent, flags, dx, dy});
    if ((flags & MOUSEEVENTF_MOVE) && (flags & MOUSEEVENTF_ABSOLUTE)) {
        pointer_ = {PixelFromNormalised(dx, width_), PixelFromNormalised(dy, height_)};
    }
    if (flags & MOUSEEVENTF_LEFTDOWN) keys_[VK_LBUTTON] = true;
    if (flags & MOUSEEVENTF_LEFTUP) keys_[VK_LBUTTON] = false;
    if (flags & MOUSEEVENTF_RIGHTDOWN) keys_[VK_RBUTTON] = true;
    if (flags & MOUSEEVENTF_RIGHTUP) keys_[VK_RBUTTON] = false;
}

std::int32_t SimulatedDesktop::ScreenWidth() {
    std::lock_guard lock(mutex_);
    return width_;
}

std::int32_t SimulatedDesktop::ScreenHeight() {
    std::lock_guard lock(mutex_);
    return height_;
}

void SimulatedDesktop::SetPointer(std::int32_t x, std::int32_t y) {
    std::lock_guard lock(mutex_);
    pointer_ = {x, y};
}

POINT SimulatedDesktop::Pointer() const {
    std::lock_guard lock(mutex_);
    return pointer_;
}

void SimulatedDesktop::SetKey(int virtual_key, bool down) {
    std::lock_guard lock(mutex_);
    keys_.at(static_cast<std::size_t>(virtual_key)) = down;
}

bool SimulatedDesktop::KeyDown(int virtual_key) const {
    std::lock_guard lock(mutex_);
    return keys_.at(static_cast<std::size_t>(virtual_key));
}

void SimulatedDesktop::SetScreenSize(std::int32_t width, std::int32_t height) {
    std::lock_guard lock(mutex_);
    width_ = width;
    height_ = height;
}

void SimulatedDesktop::SetCursorReadsFail(bool fail) {
    std::lock_guard lock(mutex_);
    cursor_reads_fail_ = fail;
}

std::vector<DesktopAction> SimulatedDesktop::Actions() const {
    std::lock_guard lock(mutex_);
    return actions_;
}

void SimulatedDesktop::ClearActions() {
    std::lock_guard lock(mutex_);
    actions_.clear();
}

}  // namespace vellumar
