#include "platform/win32/win32_desktop.h"

// windows.h comes after our headers and nothing below names our VK_* or
// MOUSEEVENTF_* constants: windows.h defines macros of the same names, which
// would rewrite them. Codes and flags pass through as numbers, which is what
// they are to the system. The system's own POINT and calls are named with ::.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace vellumar {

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
    // dx and dy travel as DWORD and are read back as signed by the system, so a
    // negative normalised coordinate (a monitor left of the primary) survives.
    ::mouse_event(flags, static_cast<DWORD>(dx), static_cast<DWORD>(dy), data, extra_info);
}

std::int32_t Win32Desktop::ScreenWidth() { return ::GetSystemMetrics(SM_CXSCREEN); }

std::int32_t Win32Desktop::ScreenHeight() { return ::GetSystemMetrics(SM_CYSCREEN); }

}  // namespace vellumar
