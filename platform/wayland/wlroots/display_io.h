#pragma once

#include <chrono>

struct wl_display;

namespace vellumar::wlroots {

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

}  // namespace vellumar::wlroots
