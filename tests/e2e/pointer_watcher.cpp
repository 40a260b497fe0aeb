// A second X client that watches the pointer as any other program would see
// it: a plain window over the area a test drives, printing one line per
// pointer event, so the tests can check what the injected input really did.
//
// Usage: pointer_watcher [--geometry WxH+X+Y] [--timeout SECONDS]
//
// Lines, each flushed at once:
//   ready X Y W H                  the window is mapped at this root rectangle
//   motion X Y 0 MICROSECONDS
//   press X Y BUTTON MICROSECONDS
//   release X Y BUTTON MICROSECONDS
//   end X Y LEFT RIGHT             pointer and button state (1 down, 0 up) at exit
// X and Y are root coordinates; MICROSECONDS is CLOCK_MONOTONIC when the event
// was read. It ends on SIGTERM or SIGINT or after the timeout.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/x_watch_loop.h"

namespace {

using vellumar::testing::MonotonicMicroseconds;

struct Options {
    int x = 300;
    int y = 0;
    unsigned width = 700;
    unsigned height = 768;
    double timeout_seconds = 120;
};

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--geometry" && i + 1 < argc) {
            int x = 0;
            int y = 0;
            unsigned width = 0;
            unsigned height = 0;
            const int mask = XParseGeometry(argv[++i], &x, &y, &width, &height);
            if ((mask & (XValue | YValue | WidthValue | HeightValue)) !=
                    (XValue | YValue | WidthValue | HeightValue) ||
                (mask & (XNegative | YNegative)) != 0) {
                return false;
            }
            options = {x, y, width, height, options.timeout_seconds};
        } else if (arg == "--timeout" && i + 1 < argc) {
            options.timeout_seconds = std::strtod(argv[++i], nullptr);
            if (options.timeout_seconds <= 0) {
                return false;
            }
        } else {
            return false;
        }
    }
    return true;
}

Window OpenWatchWindow(Display* display, const Options& options) {
    const int screen = DefaultScreen(display);
    XSetWindowAttributes attributes{};
    // Placed exactly where asked even under a window manager, and never given
    // the keyboard focus, which the program under test must keep.
    attributes.override_redirect = True;
    attributes.background_pixel = 0xd8d8f0;
    attributes.event_mask = PointerMotionMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask;
    const Window window =
        XCreateWindow(display, RootWindow(display, screen), options.x, options.y, options.width,
                      options.height, 0, CopyFromParent, InputOutput, CopyFromParent,
                      CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
    XStoreName(display, window, "pointer_watcher");
    XMapRaised(display, window);
    XEvent event;
    XWindowEvent(display, window, StructureNotifyMask, &event);
    while (event.type != MapNotify) {
        XWindowEvent(display, window, StructureNotifyMask, &event);
    }
    return window;
}

void PrintEvent(const XEvent& event) {
    const std::int64_t now = MonotonicMicroseconds();
    switch (event.type) {
        case MotionNotify:
            std::printf("motion %d %d 0 %lld\n", event.xmotion.x_root, event.xmotion.y_root,
                        static_cast<long long>(now));
            break;
        case ButtonPress:
        case ButtonRelease:
            std::printf("%s %d %d %u %lld\n", event.type == ButtonPress ? "press" : "release",
                        event.xbutton.x_root, event.xbutton.y_root, event.xbutton.button,
                        static_cast<long long>(now));
            break;
        default: return;
    }
    std::fflush(stdout);
}

void PrintPendingEvents(Display* display) {
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        PrintEvent(event);
    }
}

void PrintFinalState(Display* display) {
    Window root = 0;
    Window child = 0;
    int root_x = 0;
    int root_y = 0;
    int window_x = 0;
    int window_y = 0;
    unsigned mask = 0;
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &root_x, &root_y, &window_x, &window_y,
                  &mask);
    std::printf("end %d %d %d %d\n", root_x, root_y, (mask & Button1Mask) != 0 ? 1 : 0,
                (mask & Button3Mask) != 0 ? 1 : 0);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: pointer_watcher [--geometry WxH+X+Y] [--timeout SECONDS]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "pointer_watcher: cannot open the X display\n");
        return 1;
    }
    vellumar::testing::XWatchLoop loop;
    const Window window = OpenWatchWindow(display, options);
    XSync(display, False);
    std::printf("ready %d %d %u %u\n", options.x, options.y, options.width, options.height);
    std::fflush(stdout);

    const bool waited = loop.Run(display, options.timeout_seconds, [&] { PrintPendingEvents(display); });
    PrintFinalState(display);
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    return waited ? 0 : 1;
}
