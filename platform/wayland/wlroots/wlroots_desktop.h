#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "platform/desktop.h"
#include "platform/wayland/common/held_buttons_news.h"
#include "platform/wayland/wlroots/registry_globals.h"

struct wl_display;
struct zwlr_virtual_pointer_v1;

namespace vellumar {

// The desktop of a wlroots compositor (sway, Hyprland, river, labwc...),
// driven through one virtual pointer (zwlr_virtual_pointer_v1).
//
// Desktop pixels are logical layout pixels (xdg-output) shifted so that 0,0
// is the top left of the primary output: the output whose top left is the
// layout's origin, else the first one announced. A move is an absolute motion
// over the rectangle around all outputs, which the compositor pulls onto the
// nearest output, so every pixel of every output can be reached. The outputs'
// geometry is kept from the compositor's events, which every call takes
// first, so each call sees a change the compositor sent before it, without
// a round trip of its own; only a call that finds a new output announced
// waits for its geometry (it is the answer to a request).
//
// The virtual pointer is created once and kept for the object's life: with
// no real mouse the seat has a pointer only while one exists, and each new
// one would be a new input device to the compositor. Destroying the object
// releases the buttons it holds down first, since a compositor does not
// release the buttons of a pointer that goes away.
//
// What it cannot do: no wlroots protocol reads the global pointer position,
// the buttons or the keys, so the desktop has no reader, KeyDown is always
// false and a watch sees no Esc. PlacePointer has no warp to use and sends
// a motion like Inject.
//
// Threads: the object owns its own connection to the compositor, used only
// under a mutex, so the window thread and a timer thread may call at once.
// Destroy the object only once no call is running.
class WlrootsDesktop final : public Desktop {
public:
    // Takes a connection whose registry has been read, with a virtual
    // pointer manager bound.
    WlrootsDesktop(wl_display* display, std::unique_ptr<wlroots::RegistryGlobals> globals);
    ~WlrootsDesktop() override;
    WlrootsDesktop(const WlrootsDesktop&) = delete;
    WlrootsDesktop& operator=(const WlrootsDesktop&) = delete;

    std::string Name() const override { return "wlroots"; }
    DesktopAbilities Abilities() const override;
    bool PlacePointer(Pixel target) override;
    // Within one event: move, then the left button, then the right, each in
    // a pointer frame of its own, as a mouse's events come.
    InjectionResult Inject(const PointerEvent& event) override;
    // A round trip of at most a second.
    InjectionResult ConfirmInjected() override;
    // Once the connection is lost, the last layout known (the next Inject
    // says what happened).
    ScreenSize PrimaryScreen() override;

private:
    // All of these expect mutex_ held.
    // Takes the events that have come. Empty when the connection works,
    // else why not.
    std::string TakeEvents();
    std::string Move(Pixel target);
    void Press(std::uint32_t button, ButtonAction action, bool& held);
    std::string Send();

    std::mutex mutex_;
    wl_display* display_;
    std::unique_ptr<wlroots::RegistryGlobals> globals_;
    wayland::GuardianNews guardian_{"wlroots"};
    zwlr_virtual_pointer_v1* pointer_;
    bool left_held_ = false;
    bool right_held_ = false;
    // A release sent that the compositor has not yet confirmed taking.
    bool release_unconfirmed_ = false;
};

}  // namespace vellumar
