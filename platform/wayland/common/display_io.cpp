#include "platform/wayland/common/display_io.h"

#include <poll.h>
#include <wayland-client.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace vellumar::wayland {

namespace {

// "KWin", "The Wayland compositor": the name as a sentence begins with it.
std::string StartOfSentence(std::string compositor) {
    compositor.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(compositor.front())));
    return compositor;
}

using Clock = std::chrono::steady_clock;

int MillisecondsLeft(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Reads what the socket holds into the queue, waiting at most wait_ms for it
// to hold something; then dispatches the queue.
bool ReadAndDispatch(wl_display* display, int wait_ms) {
    while (wl_display_prepare_read(display) != 0) {
        if (wl_display_dispatch_pending(display) < 0) {
            return false;
        }
    }
    pollfd socket{wl_display_get_fd(display), POLLIN, 0};
    const int ready = poll(&socket, 1, wait_ms);
    if (ready > 0) {
        if (wl_display_read_events(display) < 0) {
            return false;
        }
    } else {
        wl_display_cancel_read(display);
        if (ready < 0 && errno != EINTR) {
            return false;
        }
    }
    return wl_display_dispatch_pending(display) >= 0;
}

}  // namespace

bool TakeEvents(wl_display* display) { return ReadAndDispatch(display, 0); }

bool Flush(wl_display* display, std::chrono::milliseconds timeout) {
    const Clock::time_point deadline = Clock::now() + timeout;
    while (wl_display_flush(display) < 0) {
        if (errno != EAGAIN) {
            return false;
        }
        pollfd socket{wl_display_get_fd(display), POLLOUT, 0};
        const int left = MillisecondsLeft(deadline);
        if (left == 0 || (poll(&socket, 1, left) < 0 && errno != EINTR)) {
            return false;
        }
    }
    return true;
}

bool RoundTrip(wl_display* display, std::chrono::milliseconds timeout) {
    const Clock::time_point deadline = Clock::now() + timeout;
    bool answered = false;
    static constexpr wl_callback_listener kListener{
        [](void* data, wl_callback*, std::uint32_t) { *static_cast<bool*>(data) = true; }};
    wl_callback* callback = wl_display_sync(display);
    wl_callback_add_listener(callback, &kListener, &answered);
    bool connected = Flush(display, timeout);
    while (connected && !answered && MillisecondsLeft(deadline) > 0) {
        connected = ReadAndDispatch(display, MillisecondsLeft(deadline));
    }
    // Destroyed either way: an answer after a timeout then finds no listener
    // whose flag has gone out of scope.
    wl_callback_destroy(callback);
    return connected && answered;
}

std::string LostConnection(wl_display* display, const std::string& compositor) {
    return "The connection to " + compositor + " is lost (" + std::strerror(wl_display_get_error(display)) +
           ").";
}

std::string ConfirmTaken(wl_display* display, std::chrono::milliseconds timeout,
                         const std::string& compositor, bool buttons_at_stake) {
    if (RoundTrip(display, timeout)) return {};
    if (wl_display_get_error(display) != 0) return LostConnection(display, compositor);
    return StartOfSentence(compositor) + " has not confirmed for a second that it took the pointer's events" +
           (buttons_at_stake ? ", so a button may still be held down." : ".");
}

std::string SendEvents(wl_display* display, std::chrono::milliseconds timeout,
                       const std::string& compositor) {
    if (Flush(display, timeout)) return {};
    if (wl_display_get_error(display) != 0) return LostConnection(display, compositor);
    return StartOfSentence(compositor) + " has not taken the pointer's events for a second.";
}

std::string TakeEventsWithOutputPlaces(wl_display* display, const std::function<std::uint64_t()>& announced,
                                       std::chrono::milliseconds timeout, const std::string& compositor) {
    std::uint64_t count = announced();
    if (!TakeEvents(display)) return LostConnection(display, compositor);
    while (announced() != count) {
        count = announced();
        if (!RoundTrip(display, timeout)) {
            if (wl_display_get_error(display) != 0) return LostConnection(display, compositor);
            return StartOfSentence(compositor) + " has not told a new output's place for a second.";
        }
    }
    return {};
}

}  // namespace vellumar::wayland
