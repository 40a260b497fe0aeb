#pragma once

#include <cstdint>

namespace vellumar {

struct POINT {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// Virtual-key codes the program asks about.
inline constexpr int VK_LBUTTON = 0x01;
inline constexpr int VK_RBUTTON = 0x02;
inline constexpr int VK_SHIFT = 0x10;
inline constexpr int VK_CONTROL = 0x11;
inline constexpr int VK_ESCAPE = 0x1B;

// Flags of mouse_event, combined by bitwise or.
inline constexpr std::uint32_t MOUSEEVENTF_MOVE = 0x0001;
inline constexpr std::uint32_t MOUSEEVENTF_LEFTDOWN = 0x0002;
inline constexpr std::uint32_t MOUSEEVENTF_LEFTUP = 0x0004;
inline constexpr std::uint32_t MOUSEEVENTF_RIGHTDOWN = 0x0008;
inline constexpr std::uint32_t MOUSEEVENTF_RIGHTUP = 0x0010;
inline constexpr std::uint32_t MOUSEEVENTF_ABSOLUTE = 0x8000;

// The desktop's pointer, keyboard and screen, as the recorder and replayer use
// them. Coordinates are desktop pixels with 0,0 at the top left of the primary
// monitor; a monitor left of or above it gives negative values. Every call may
// come from the window thread or a timer thread; implementations are safe for
// that.
class Desktop {
public:
    virtual ~Desktop() = default;

    // Current pointer position. On failure returns false and leaves point as it was.
    virtual bool GetCursorPos(POINT& point) = 0;

    // Moves the pointer there at once, without button events.
    virtual bool SetCursorPos(std::int32_t x, std::int32_t y) = 0;

    // Negative (top bit set) while the key or mouse button is down now.
    virtual std::int16_t GetAsyncKeyState(int virtual_key) = 0;

    // Injects one pointer event as if from the mouse. With MOUSEEVENTF_ABSOLUTE
    // and MOUSEEVENTF_MOVE, dx and dy are normalised: 0 is the left (top) edge and
    // 65535 the right (bottom) edge of the primary monitor. Without
    // MOUSEEVENTF_MOVE they are ignored. Button flags take effect at the new
    // position, after the move.
    virtual void mouse_event(std::uint32_t flags, std::int32_t dx, std::int32_t dy,
                             std::uint32_t data, std::uintptr_t extra_info) = 0;

    // Size of the primary monitor in pixels as it is now: a change of layout
    // shows in the next call.
    virtual std::int32_t ScreenWidth() = 0;
    virtual std::int32_t ScreenHeight() = 0;
};

// Normalised coordinate of a pixel as the design computes it: a signed 32-bit
// product and a division truncating toward zero. The product wraps like the
// 32-bit arithmetic it stands for instead of overflowing.
std::int32_t NormalisePixel(std::int32_t pixel, std::int32_t screen_size);

// The pixel a normalised coordinate stands for: the inverse of NormalisePixel
// for every pixel from -32768 to 32768 of a screen up to 65535 pixels wide
// (beyond that the 32-bit product of NormalisePixel has wrapped).
std::int32_t PixelFromNormalised(std::int32_t normalised, std::int32_t screen_size);

}  // namespace vellumar
