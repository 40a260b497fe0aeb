#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/desktop.h"

namespace vellumar {

// One thing the program did to the desktop, in order.
struct DesktopAction {
    enum class Kind { MouseEvent, Placement };
    Kind kind = Kind::MouseEvent;
    std::uint32_t flags = 0;  // MouseEvent only
    std::int32_t x = 0;       // normalised dx for MouseEvent, pixel x for Placement
    std::int32_t y = 0;

    friend bool operator==(const DesktopAction&, const DesktopAction&) = default;
};

// An in-memory desktop for tests, with two faces: the Desktop the program uses,
// and an inspection side on which a test sets the pointer, buttons, keys and
// screen size and reads back every injected event and placement.
class SimulatedDesktop final : public Desktop {
public:
    SimulatedDesktop(std::int32_t width = 1024, std::int32_t height = 768);

    bool GetCursorPos(POINT& point) override;
    bool SetCursorPos(std::int32_t x, std::int32_t y) override;
    std::int16_t GetAsyncKeyState(int virtual_key) override;
    void mouse_event(std::uint32_t flags, std::int32_t dx, std::int32_t dy, std::uint32_t data,
                     std::uintptr_t extra_info) override;
    std::int32_t ScreenWidth() override;
    std::int32_t ScreenHeight() override;

    void SetPointer(std::int32_t x, std::int32_t y);
    POINT Pointer() const;
    // Holds a key or mouse button down or lets it go. Injected button events
    // change the mouse buttons' state too.
    void SetKey(int virtual_key, bool down);
    bool KeyDown(int virtual_key) const;
    void SetScreenSize(std::int32_t width, std::int32_t height);
    // While set, GetCursorPos fails.
    void SetCursorReadsFail(bool fail);

    std::vector<DesktopAction> Actions() const;
    void ClearActions();

private:
    mutable std::mutex mutex_;
    POINT pointer_;
    std::array<bool, 256> keys_{};
    std::int32_t width_;
    std::int32_t height_;
    bool cursor_reads_fail_ = false;
    std::vector<DesktopAction> actions_;
};

}  // namespace vellumar
