// The least a replayer can do, to compare the program's replay timing with:
// one XTest motion per sample on absolute CLOCK_MONOTONIC deadlines, flushed
// at once, nothing else. Positions are root pixels; button codes are ignored.
//
// Usage: bare_replayer TRACE_FILE PERIOD_MS

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "bench/e2e/paced_replay.h"

int main(int argc, char** argv) {
    if (argc != 3 || std::atoi(argv[2]) <= 0) {
        std::fprintf(stderr, "usage: bare_replayer TRACE_FILE PERIOD_MS\n");
        return 2;
    }
    const auto positions = vellumar::bench::ReadTracePositions(argv[1]);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "bare_replayer: cannot open the X display\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    vellumar::bench::ReplayOnDeadlines(positions, std::int64_t{std::atoi(argv[2])} * 1'000'000,
                                       [&](int x, int y) {
                                           XTestFakeMotionEvent(display, screen, x, y, CurrentTime);
                                           XFlush(display);
                                           return true;
                                       });
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}
