#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

struct wl_display;

namespace vellumar::wayland {

// Moving requests and events between a wl_display and the compositor without
// ever waiting longer than asked. Each returns false once the connection is
// broken (wl_display_get_error tells why); the caller owns the display and
// uses it from one thread at a time.

// Dispatches every event that has arrived, without waiting for more.
bool TakeEvents(wl_display* display);

// Sends the requests made so far; waits, at most the timeout, only while the
// socket is full.
bool Flush(wl_display* display, std::chrono::milliseconds timeout);

// Sends the requests made so far and dispatches events until the compositor
// has answered all of them, for at most the timeout. False too on a timeout.
bool RoundTrip(wl_display* display, std::chrono::milliseconds timeout);

// "The connection to NAME is lost (why).", NAME as a sentence names the
// compositor ("the Wayland compositor", "KWin").
std::string LostConnection(wl_display* display, const std::string& compositor);

// A sent request says nothing: a compositor that has stopped leaves it in the
// socket. Its answer to a sync, which comes after every request before it,
// says it has taken them. Empty once it has answered within the timeout (a
// second where the backends use it), else why not in one sentence, which
// says a button may still be held down where buttons_at_stake (one is held,
// or a release is not yet confirmed).
std::string ConfirmTaken(wl_display* display, std::chrono::milliseconds timeout,
                         const std::string& compositor, bool buttons_at_stake);

// Sends the pointer's events made so far, as Flush does: empty once sent,
// else why not in one sentence (the connection lost, or the compositor has
// not taken them within the timeout, a second where the backends use it).
std::string SendEvents(wl_display* display, std::chrono::milliseconds timeout, const std::string& compositor);

// Dispatches every event that has arrived, as TakeEvents does; where they
// announced an output (announced() counts the announcements), also waits, a
// round trip of at most the timeout at a time, until the new outputs' places
// have come, so that a move right after an output was added uses the new
// layout. The round trips are paid only then. Empty when done, else why not
// in one sentence.
std::string TakeEventsWithOutputPlaces(wl_display* display, const std::function<std::uint64_t()>& announced,
                                       std::chrono::milliseconds timeout, const std::string& compositor);

}  // namespace vellumar::wayland
