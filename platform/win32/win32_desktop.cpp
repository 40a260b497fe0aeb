#include "platform/win32/win32_desktop.h"

// Our constants are not named below the system header: codes and flags pass
// through as numbers, which is what they are to the system. The system's own
// POINT and calls are named with ::.
#include "platform/win32/windows_api.h"

namespace vellumar {

namespace {

// The system maps an absolute coordinate back to a pixel as coordinate * size
// / 65536, truncated, so the design's normalised value (pixel * 65535 div
// size) would mostly land one pixel short of the recorded one. The pixel it
// stands for goes out instead as the smallest coordinate that maps onto it.
std::int32_t SystemAbsolute(std::int32_t normalised, std::int32_t screen_size) {
    if (screen_size <= 0) {
        return normalised;
    }
    const std::int64_t scaled = std::int64_t{PixelFromNormalised(normalised, screen_size)} * 65536;
    // Division truncates toward zero: that rounds a negative quotient up
    // already, a positive one only with this step.
    const std::int64_t quotient = scaled / screen_size;
    return static_cast<std::int32_t>(quotient * screen_size < scaled ? quotient + 1 : quotient);
}

}  // namespace

bool Win32Desktop::GetCursorPos(POINT& point) {
    ::POINT system_point;
    if (::GetCursorPos(&system_point) == 0) {
        return false;
    }
    point.x = system_point.x;
    point.y = system_point.y;
    return true;
}

bool Win32Desktop::SetCursorPos(std::int32_t x, std::int32_t y) {
    return ::SetCursorPos(x, y) != 0;
}

std::int16_t Win32Desktop::GetAsyncKeyState(int virtual_key) {
    return ::GetAsyncKeyState(virtual_key);
}

void Win32Desktop::mouse_event(std::uint32_t flags, std::int32_t dx, std::int32_t dy,
                               std::uint32_t data, std::uintptr_t extra_info) {
    constexpr std::uint32_t kAbsoluteMove = 0x8000 | 0x0001;
    if ((flags & kAbsoluteMove) == kAbsoluteMove) {
        dx = SystemAbsolute(dx, ::GetSystemMetrics(SM_CXSCREEN));
        dy = SystemAbsolute(dy, ::GetSystemMetrics(SM_CYSCREEN));
    }
    // dx and dy travel as DWORD and are read back as signed by the system, so a
    // negative coordinate (a monitor left of the primary) survives.
    ::mouse_event(flags, static_cast<DWORD>(dx), static_cast<DWORD>(dy), data, extra_info);
}

std::int32_t Win32Desktop::ScreenWidth() { return ::GetSystemMetrics(SM_CXSCREEN); }

std::int32_t Win32Desktop::ScreenHeight() { return ::GetSystemMetrics(SM_CYSCREEN); }

}  // namespace vellumar
