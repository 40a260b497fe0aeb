#pragma once

#include <cstdint>

#include "platform/desktop.h"

namespace vellumar {

// The desktop of Windows: each call forwards to the system call of the same
// name, whose meanings the interface copies, so there is nothing to translate.
// The system calls may be made from any thread; this object keeps no state.
class Win32Desktop final : public Desktop {
public:
    bool GetCursorPos(POINT& point) override;
    bool SetCursorPos(std::int32_t x, std::int32_t y) override;
    std::int16_t GetAsyncKeyState(int virtual_key) override;
    void mouse_event(std::uint32_t flags, std::int32_t dx, std::int32_t dy, std::uint32_t data,
                     std::uintptr_t extra_info) override;
    // The primary monitor, GetSystemMetrics(SM_CXSCREEN / SM_CYSCREEN).
    std::int32_t ScreenWidth() override;
    std::int32_t ScreenHeight() override;
};

}  // namespace vellumar
