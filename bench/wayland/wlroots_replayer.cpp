// Replays a trace's positions through the wlroots backend, one Inject per
// sample on absolute CLOCK_MONOTONIC deadlines: the program's replay path
// without its engine and timer thread. With --bare, the same on a virtual
// pointer driven directly (motion_absolute over the first output's
// extent, frame, flush), the least a replayer can do, to compare with.
//
// It opens first, says "open", and replays on a line on its input: the
// watcher must have taken the pointer the replayer brings before the first
// sample.
//
// Usage: wlroots_replayer [--bare] TRACE_FILE PERIOD_MS

#include <wayland-client.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "bench/e2e/paced_replay.h"
#include "platform/wayland/wlroots/open_wlroots_desktop.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace {

void WaitForGo() {
    std::puts("open");
    std::fflush(stdout);
    char line[16];
    if (std::fgets(line, sizeof line, stdin) == nullptr) {
        std::exit(1);
    }
}

int ReplayThroughBackend(const std::vector<std::pair<int, int>>& positions, std::int64_t period_ns) {
    std::string why_not;
    const auto desktop = vellumar::OpenWlrootsDesktop(why_not);
    if (desktop == nullptr) {
        std::fprintf(stderr, "wlroots_replayer: %s\n", why_not.c_str());
        return 1;
    }
    WaitForGo();
    std::string failure;
    vellumar::bench::ReplayOnDeadlines(positions, period_ns, [&](int x, int y) {
        failure = desktop->Inject({.move_to = vellumar::Pixel{x, y}}).failure;
        return failure.empty();
    });
    if (!failure.empty()) {
        std::fprintf(stderr, "wlroots_replayer: %s\n", failure.c_str());
        return 1;
    }
    return 0;
}

struct BareGlobals {
    zwlr_virtual_pointer_manager_v1* manager = nullptr;
    wl_seat* seat = nullptr;
};

// Positions are pixels of a 1024x768 layout at the origin, as on the
// bench's sway.
int ReplayBare(const std::vector<std::pair<int, int>>& positions, std::int64_t period_ns) {
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "wlroots_replayer: cannot connect to the Wayland compositor\n");
        return 1;
    }
    BareGlobals globals;
    static constexpr wl_registry_listener kListener{
        .global =
            [](void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
                auto& found = *static_cast<BareGlobals*>(data);
                if (std::string_view(interface) == zwlr_virtual_pointer_manager_v1_interface.name) {
                    found.manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
                        wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
                } else if (std::string_view(interface) == wl_seat_interface.name && found.seat == nullptr) {
                    found.seat =
                        static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
                }
            },
        .global_remove = [](void*, wl_registry*, std::uint32_t) {},
    };
    wl_registry_add_listener(wl_display_get_registry(display), &kListener, &globals);
    wl_display_roundtrip(display);
    if (globals.manager == nullptr) {
        std::fprintf(stderr, "wlroots_replayer: the compositor offers no virtual pointers\n");
        return 1;
    }
    zwlr_virtual_pointer_v1* pointer =
        zwlr_virtual_pointer_manager_v1_create_virtual_pointer(globals.manager, globals.seat);
    wl_display_roundtrip(display);
    WaitForGo();
    vellumar::bench::ReplayOnDeadlines(positions, period_ns, [&](int x, int y) {
        zwlr_virtual_pointer_v1_motion_absolute(pointer, 0, static_cast<std::uint32_t>(x),
                                                static_cast<std::uint32_t>(y), 1024, 768);
        zwlr_virtual_pointer_v1_frame(pointer);
        return wl_display_flush(display) >= 0;
    });
    zwlr_virtual_pointer_v1_destroy(pointer);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const bool bare = argc == 4 && std::strcmp(argv[1], "--bare") == 0;
    const int first = bare ? 2 : 1;
    if (argc != first + 2 || std::atoi(argv[first + 1]) <= 0) {
        std::fprintf(stderr, "usage: wlroots_replayer [--bare] TRACE_FILE PERIOD_MS\n");
        return 2;
    }
    const auto positions = vellumar::bench::ReadTracePositions(argv[first]);
    const std::int64_t period_ns = std::int64_t{std::atoi(argv[first + 1])} * 1'000'000;
    return bare ? ReplayBare(positions, period_ns) : ReplayThroughBackend(positions, period_ns);
}
