// A second X client that sees pointer input as XInput2 raw events: the server
// sends one for every motion and button event any pointer device makes,
// XTest's included, the moment it processes it, wherever the pointer is and
// whatever window has a grab. Lines are those of pointer_watcher, so the same
// tools read both:
//   ready
//   motion X Y 0 MICROSECONDS
//   press X Y BUTTON MICROSECONDS
//   release X Y BUTTON MICROSECONDS
// X and Y are the event's raw axis values (for XTest's absolute moves the
// root pixel asked for), -1 where the event carries none; MICROSECONDS is
// CLOCK_MONOTONIC when the event was read. It ends on SIGTERM or SIGINT, or
// after the timeout.
//
// Usage: raw_motion_watcher [--timeout SECONDS]

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/support/x_watch_loop.h"

namespace {

using vellumar::testing::MonotonicMicroseconds;

// The values of axes 0 and 1, in the packed order raw events carry them.
std::array<int, 2> RawPosition(const XIRawEvent& event) {
    std::array<int, 2> position{-1, -1};
    const double* value = event.raw_values;
    for (int axis = 0; axis < event.valuators.mask_len * 8; ++axis) {
        if (XIMaskIsSet(event.valuators.mask, axis)) {
            if (axis < 2) {
                position[static_cast<std::size_t>(axis)] = static_cast<int>(*value);
            }
            ++value;
        }
    }
    return position;
}

void PrintRawEvent(const XIRawEvent& event, std::int64_t now) {
    const auto [x, y] = RawPosition(event);
    if (event.evtype == XI_RawMotion) {
        std::printf("motion %d %d 0 %lld\n", x, y, static_cast<long long>(now));
    } else {
        std::printf("%s %d %d %d %lld\n", event.evtype == XI_RawButtonPress ? "press" : "release", x, y,
                    event.detail, static_cast<long long>(now));
    }
    std::fflush(stdout);
}

void PrintPendingEvents(Display* display, int xi_opcode) {
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        const std::int64_t now = MonotonicMicroseconds();
        XGenericEventCookie& cookie = event.xcookie;
        if (cookie.type == GenericEvent && cookie.extension == xi_opcode &&
            XGetEventData(display, &cookie) != 0) {
            PrintRawEvent(*static_cast<const XIRawEvent*>(cookie.data), now);
            XFreeEventData(display, &cookie);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    double timeout_seconds = 120;
    if (argc == 3 && std::strcmp(argv[1], "--timeout") == 0) {
        timeout_seconds = std::strtod(argv[2], nullptr);
    }
    if ((argc != 1 && argc != 3) || timeout_seconds <= 0) {
        std::fprintf(stderr, "usage: raw_motion_watcher [--timeout SECONDS]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    int xi_opcode = 0;
    int event_base = 0;
    int error_base = 0;
    int major = 2;
    int minor = 1;
    if (display == nullptr ||
        XQueryExtension(display, "XInputExtension", &xi_opcode, &event_base, &error_base) == 0 ||
        XIQueryVersion(display, &major, &minor) != Success) {
        std::fprintf(stderr, "raw_motion_watcher: no X display with XInput 2.1\n");
        return 1;
    }
    std::array<unsigned char, XIMaskLen(XI_LASTEVENT)> mask_bits{};
    XISetMask(mask_bits.data(), XI_RawMotion);
    XISetMask(mask_bits.data(), XI_RawButtonPress);
    XISetMask(mask_bits.data(), XI_RawButtonRelease);
    XIEventMask mask{XIAllMasterDevices, static_cast<int>(mask_bits.size()), mask_bits.data()};
    vellumar::testing::XWatchLoop loop;
    XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
    XSync(display, False);
    std::printf("ready\n");
    std::fflush(stdout);

    const bool waited = loop.Run(display, timeout_seconds, [&] { PrintPendingEvents(display, xi_opcode); });
    XCloseDisplay(display);
    return waited ? 0 : 1;
}
