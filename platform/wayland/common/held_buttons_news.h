#pragma once

#include <wayland-client.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/desktop.h"
#include "platform/wayland/common/display_io.h"

namespace vellumar::wayland {

// What a Wayland backend's injections (wlroots, kde) tell the held-buttons
// guardian: each button held as one byte, its evdev code less BTN_MOUSE
// (BTN_LEFT 0, BTN_RIGHT 1), since the codes do not fit a byte; the address
// is WAYLAND_DISPLAY's value, which the guardian, with the program's
// environment, resolves as the backend's connection did.
class GuardianNews {
public:
    // desktop: the guardian's releaser for it ("wlroots", "kde").
    explicit GuardianNews(std::string_view desktop);

    // Before the event's buttons go out, with what was held until now.
    void Before(const PointerEvent& event, bool left_held, bool right_held) const;
    // Once they have gone out (sent: the compositor's socket took them), with
    // what is held now; a send that failed leaves the guardian knowing more.
    void After(const PointerEvent& event, bool left_held, bool right_held, bool sent) const;
    // The compositor has answered the end's releases.
    void NothingHeld() const;

private:
    void Tell(bool left, bool right) const;

    std::string desktop_;
    std::string address_;
};

// The evdev code of a button so told.
std::uint32_t ButtonCode(unsigned char told);
// The time a pointer event carries (libinput's clock, in ms).
std::uint32_t EventMilliseconds();

// How long the guardian waits for each answer of the compositor, within its
// own deadline for all its releases.
inline constexpr std::chrono::milliseconds kGuardianAnswerTimeout{1000};

// For the guardian, once its connection has made a pointer device: a seat
// whose only pointer was the killed program's has none until this one comes,
// and applications take their pointer anew only once the seat announces it,
// so a release before that reaches none. Waits until they have (a fifth of
// a second); a motion by nothing after it has the one under the pointer
// entered again, where the release then goes.
void LetApplicationsTakeThePointer(wl_display* display);

// For the guardian's releasers: a fresh connection to the compositor at
// address, its globals read into Globals (made from the display), then
// send(globals, display) makes a pointer device and sends the releases
// (false where the compositor offers none). True once the compositor has
// answered them, which it must before the connection closes, as a
// compositor drops what it has not read by then.
template <typename Globals, typename Send>
bool ReleaseThroughFreshConnection(const std::string& address, Send send) {
    wl_display* display = wl_display_connect(address.c_str());
    if (display == nullptr) return false;
    bool released = false;
    {
        Globals globals(display);
        released = RoundTrip(display, kGuardianAnswerTimeout) && send(globals, display) &&
                   RoundTrip(display, kGuardianAnswerTimeout);
    }
    wl_display_disconnect(display);
    return released;
}

}  // namespace vellumar::wayland
