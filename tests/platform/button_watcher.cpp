#include "tests/platform/button_watcher.h"

#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>
#include <stdexcept>

namespace vellumar::testing {

namespace {

constexpr auto kWaitLimit = std::chrono::seconds(1);

// Waits for an event the predicate accepts, dropping the others.
template <typename Accept>
std::optional<XEvent> WaitForEvent(Display* display, Accept accept) {
    // The deadline is set once, so a stream of unwanted events cannot prolong the wait.
    const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
    while (true) {
        // Xlib may already hold events in memory that poll on the socket would not report, so the
        // queue is emptied before sleeping.
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (accept(event)) {
                return event;
            }
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return std::nullopt;
        }
        pollfd readable{ConnectionNumber(display), POLLIN, 0};
        // The result is not needed: after data, a timeout or a signal, the loop looks at the queue
        // and the clock again.
        poll(&readable, 1, static_cast<int>(left.count()));
    }
}

}  // namespace

ButtonWatcher::ButtonWatcher(const std::string& display_name) : display_(XOpenDisplay(display_name.c_str())) {
    if (display_ == nullptr) {
        throw std::runtime_error("button watcher cannot open " + display_name);
    }
    const int screen = DefaultScreen(display_);
    const Window window =
        XCreateSimpleWindow(display_, RootWindow(display_, screen), 0, 0, DisplayWidth(display_, screen),
                            DisplayHeight(display_, screen), 0, 0, 0);
    // Selected before mapping, since a MapNotify sent earlier would not be delivered and the wait
    // below would time out.
    XSelectInput(display_, window, ButtonPressMask | ButtonReleaseMask | StructureNotifyMask);
    XMapWindow(display_, window);
    XFlush(display_);
    if (!WaitForEvent(display_, [](const XEvent& e) { return e.type == MapNotify; })) {
        // A constructor that throws gets no destructor call, so the connection is closed here.
        XCloseDisplay(display_);
        throw std::runtime_error("button watcher's window was not mapped");
    }
}

ButtonWatcher::~ButtonWatcher() { XCloseDisplay(display_); }

std::optional<ButtonSeen> ButtonWatcher::Next() {
    const auto event = WaitForEvent(
        display_, [](const XEvent& e) { return e.type == ButtonPress || e.type == ButtonRelease; });
    if (!event) {
        return std::nullopt;
    }
    const XButtonEvent& button = event->xbutton;
    const ButtonSeen seen{button.type == ButtonPress, button.button, button.x_root, button.y_root};
    Take(seen);
    return seen;
}

void ButtonWatcher::Take(const ButtonSeen& seen) {
    if (seen.button == Button1) left_ = seen.press;
    if (seen.button == Button3) right_ = seen.press;
}

bool ButtonWatcher::AwaitHeld(bool left, bool right) {
    while (left_ != left || right_ != right) {
        if (!Next()) return false;
    }
    return true;
}

}  // namespace vellumar::testing
