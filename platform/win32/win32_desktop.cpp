#include "platform/win32/win32_desktop.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "platform/held_buttons_guardian.h"
// After every header of ours.
#include "platform/win32/windows_api.h"

namespace vellumar {

namespace {

// A pixel as an absolute coordinate of the injected input. Windows maps the
// coordinate back to a pixel as coordinate * size / 65536, truncated, so the
// pixel goes out as the smallest coordinate that maps onto it; any other value
// would mostly land one pixel short. A far target is first pulled in to the
// 16 bits desktop coordinates have, still beyond the same edge: the system's
// product coordinate * size is 32-bit and would wrap it (Wine's does) to an
// unrelated place, and within 16 bits it fits for every screen size.
LONG AbsoluteCoordinate(std::int32_t pixel, int screen_size) {
    if (screen_size <= 0) {
        return 0;
    }
    const std::int64_t scaled =
        std::int64_t{std::clamp<std::int32_t>(pixel, std::numeric_limits<std::int16_t>::min(),
                                              std::numeric_limits<std::int16_t>::max())} *
        65536;
    // Division truncates toward zero: that rounds a negative quotient up
    // already, a positive one only with this step.
    const std::int64_t quotient = scaled / screen_size;
    return static_cast<LONG>(quotient * screen_size < scaled ? quotient + 1 : quotient);
}

DWORD ButtonFlags(ButtonAction action, DWORD down, DWORD up) {
    switch (action) {
        case ButtonAction::Keep: return 0;
        case ButtonAction::Press: return down;
        case ButtonAction::Release: return up;
    }
    return 0;
}

bool HeldAfter(bool held, ButtonAction action) {
    switch (action) {
        case ButtonAction::Keep: return held;
        case ButtonAction::Press: return true;
        case ButtonAction::Release: return false;
    }
    return held;
}

void TellGuardian(const Win32Desktop::HeldButtons& held) {
    unsigned char buttons[2];
    std::size_t count = 0;
    if (held.left) buttons[count++] = VK_LBUTTON;
    if (held.right) buttons[count++] = VK_RBUTTON;
    TellGuardianHeld("win32", "", {buttons, count});
}

bool Down(int virtual_key) { return ::GetAsyncKeyState(virtual_key) < 0; }

// One state read gives both: the high bit is the button now, the low bit
// that it was pressed since the previous read, which is all Windows keeps of
// a click between two readings.
void ReadButton(int virtual_key, bool& down, std::uint32_t& presses) {
    const SHORT state = ::GetAsyncKeyState(virtual_key);
    down = state < 0;
    presses = (state & 1) != 0 ? 1 : 0;
}

}  // namespace

PointerReading Win32Desktop::ReadPointer() {
    PointerReading reading;
    ::POINT point;
    if (::GetCursorPos(&point) != 0) {
        reading.position = Pixel{point.x, point.y};
    }
    ReadButton(VK_LBUTTON, reading.left, reading.left_presses);
    ReadButton(VK_RBUTTON, reading.right, reading.right_presses);
    return reading;
}

bool Win32Desktop::PlacePointer(Pixel target) { return ::SetCursorPos(target.x, target.y) != 0; }

InjectionResult Win32Desktop::Inject(const PointerEvent& event) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    if (event.move_to) {
        input.mi.dwFlags |= MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
        input.mi.dx = AbsoluteCoordinate(event.move_to->x, ::GetSystemMetrics(SM_CXSCREEN));
        input.mi.dy = AbsoluteCoordinate(event.move_to->y, ::GetSystemMetrics(SM_CYSCREEN));
    }
    input.mi.dwFlags |= ButtonFlags(event.left, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
    input.mi.dwFlags |= ButtonFlags(event.right, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP);
    if (input.mi.dwFlags == 0) {
        return {};
    }
    const std::lock_guard lock(held_mutex_);
    const HeldButtons after{HeldAfter(held_.left, event.left), HeldAfter(held_.right, event.right)};
    const bool held_changes = after != held_;
    if (held_changes) TellGuardian({held_.left || after.left, held_.right || after.right});
    // SendInput is mouse_event with an answer: none is inserted when another
    // program has blocked input or a window of higher integrity would take it.
    const bool taken = ::SendInput(1, &input, sizeof input) == 1;
    if (taken) held_ = after;
    if (held_changes) TellGuardian(held_);
    if (!taken) {
        return {
            "Windows did not take the injected mouse input (is the desktop locked, or a window "
            "of a program run as administrator in front?)."};
    }
    return {};
}

// SendInput puts the events into the system's input stream before it returns.
InjectionResult Win32Desktop::ConfirmInjected() { return {}; }

bool Win32Desktop::KeyDown(Key key) {
    switch (key) {
        case Key::Escape: return Down(VK_ESCAPE);
        case Key::Shift: return Down(VK_SHIFT);
        case Key::Control: return Down(VK_CONTROL);
    }
    return false;
}

ScreenSize Win32Desktop::PrimaryScreen() {
    return {::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
}

}  // namespace vellumar
