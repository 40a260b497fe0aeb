#pragma once

#include <memory>

#include "platform/desktop.h"

namespace vellumar {

// The X11 desktop of XWayland, chosen by itself on a Wayland session: it sees
// the pointer, the buttons and the keys only while they are over X11 windows,
// so it has no reader, reads no keys and watches no Esc, and recording (and
// Loop, which needs Esc) are not offered. A person who wants them all the same asks for x11 by name
// (docs/behaviour.md, "XWayland").
class XWaylandDesktop final : public Desktop {
public:
    explicit XWaylandDesktop(std::unique_ptr<Desktop> x11) : x11_(std::move(x11)) {}

    std::string Name() const override { return x11_->Name() + " (XWayland)"; }
    DesktopAbilities Abilities() const override { return {.reads_keys = false, .watches_escape = false}; }
    PointerReaderOrWhyNot Reader() override {
        return {
            nullptr,
            "Recording is not possible through XWayland: it sees the pointer and the buttons only over X11 "
            "windows. Start the program with --desktop x11 to record over them alone, or record on an X11 "
            "session; the pair then replays here."};
    }
    bool PlacePointer(Pixel target) override { return x11_->PlacePointer(target); }
    InjectionResult Inject(const PointerEvent& event) override { return x11_->Inject(event); }
    InjectionResult ConfirmInjected() override { return x11_->ConfirmInjected(); }
    InjectionResult PrepareReplay(Pixel first_target) override { return x11_->PrepareReplay(first_target); }
    ScreenSize PrimaryScreen() override { return x11_->PrimaryScreen(); }

private:
    std::unique_ptr<Desktop> x11_;
};

}  // namespace vellumar
