// The replay tick's desktop calls without the rest of the program: on the
// same absolute deadlines as bare_replayer, each sample costs what the
// program's tick asks of the X11 backend (Esc state, the primary screen, one
// move), so comparing the three replayers tells the backend's share of the
// program's timing from that of its timer and window. The samples lie on the
// screen, where the program's normalisation gives back the pixel itself.
//
// Usage: desktop_replayer TRACE_FILE PERIOD_MS

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/e2e/paced_replay.h"
#include "platform/x11/x11_desktop.h"

int main(int argc, char** argv) {
    if (argc != 3 || std::atoi(argv[2]) <= 0) {
        std::fprintf(stderr, "usage: desktop_replayer TRACE_FILE PERIOD_MS\n");
        return 2;
    }
    const auto positions = vellumar::bench::ReadTracePositions(argv[1]);
    std::string why_not;
    const auto desktop = vellumar::X11Desktop::Open(nullptr, why_not);
    if (!desktop) {
        std::fprintf(stderr, "desktop_replayer: %s\n", why_not.c_str());
        return 1;
    }
    vellumar::bench::ReplayOnDeadlines(
        positions, std::int64_t{std::atoi(argv[2])} * 1'000'000, [&](int x, int y) {
            if (desktop->KeyDown(vellumar::Key::Escape)) {
                return false;
            }
            static_cast<void>(desktop->PrimaryScreen());
            const vellumar::InjectionResult result = desktop->Inject({vellumar::Pixel{x, y}});
            if (!result.ok()) {
                std::fprintf(stderr, "desktop_replayer: %s\n", result.failure.c_str());
                return false;
            }
            return true;
        });
    return 0;
}
