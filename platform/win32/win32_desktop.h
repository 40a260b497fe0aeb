#pragma once

#include <mutex>
#include <string>

#include "platform/desktop.h"

namespace vellumar {

// The desktop of Windows. The system calls may be made from any thread; this
// object keeps only which buttons its injections hold, for the held-buttons
// guardian (held_buttons_guardian.h).
//
// Buttons are read and injected as Windows names them to GetAsyncKeyState and
// SendInput: the physical left and right buttons, before a swap of the
// buttons, so a recording replays the buttons it recorded.
class Win32Desktop final : public Desktop, public PointerReader {
public:
    std::string Name() const override { return "Win32"; }
    DesktopAbilities Abilities() const override { return {.reads_keys = true, .watches_escape = true}; }
    PointerReaderOrWhyNot Reader() override { return {this, {}}; }
    // GetCursorPos and GetAsyncKeyState: Windows keeps both in one place, so
    // the three reads see the same moment unless an input event falls between
    // them. A press since the previous read counts 1 (the state's low bit).
    PointerReading ReadPointer() override;
    // SetCursorPos: no input event, and Windows keeps the pointer on the
    // desktop.
    bool PlacePointer(Pixel target) override;
    // One SendInput with the move and the buttons' flags together; Windows
    // moves first and then changes the left button and then the right one.
    // The guardian is told what is held before a press goes out and after a
    // release has gone out, as virtual keys (VK_LBUTTON, VK_RBUTTON).
    InjectionResult Inject(const PointerEvent& event) override;
    InjectionResult ConfirmInjected() override;
    // Either key of a pair counts. A watch tells Esc held at its call.
    bool KeyDown(Key key) override;
    // GetSystemMetrics(SM_CXSCREEN / SM_CYSCREEN).
    ScreenSize PrimaryScreen() override;

    struct HeldButtons {
        bool left = false;
        bool right = false;
        bool operator==(const HeldButtons&) const = default;
    };

private:
    std::mutex held_mutex_;
    HeldButtons held_;
};

}  // namespace vellumar
