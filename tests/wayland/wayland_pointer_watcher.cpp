// A second Wayland client that watches the pointer as any other program would
// see it: a full-output surface on the overlay layer of every output, printing
// one line per pointer event, so the tests can check what injected input
// really did. With --below-windows the surfaces lie on the bottom layer
// instead, as a desktop background would: the windows above it keep the
// pointer events over them, and stay visible.
//
// Usage: wayland_pointer_watcher [--timeout SECONDS] [--below-windows]
//
// Lines, each flushed at once:
//   output NAME X Y W H            NAME's surface is on screen, covering this
//                                  layout rectangle
//   output-gone NAME
//   pointer on|off                 the seat gained its pointer (and the
//                                  compositor has the watcher's), or lost it
//   enter X Y 0 MICROSECONDS NAME
//   leave 0 0 0 MICROSECONDS NAME
//   motion X Y 0 MICROSECONDS
//   press X Y BUTTON MICROSECONDS
//   release X Y BUTTON MICROSECONDS
//   end
// X and Y are layout coordinates (a surface covers its output, so its local
// coordinates plus the output's logical position), whole numbers unless the
// compositor sent a fraction; BUTTON is 1 left, 3 right, as X numbers them.
// MICROSECONDS is CLOCK_MONOTONIC when the event was read. It ends on SIGTERM
// or SIGINT or after the timeout (120 s).

#include <linux/input-event-codes.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

namespace {

// Whole microseconds, the rest cut off: 12 s and 345678901 ns give 12345678. The clock is shared
// by all processes on the machine, so readings taken elsewhere from CLOCK_MONOTONIC can be
// compared with these.
std::int64_t MonotonicMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t{now.tv_sec} * 1'000'000 + now.tv_nsec / 1000;
}

// A coordinate exactly as the compositor sent it, in 1/256 pixel.
std::string FixedText(std::int64_t fixed) {
    // 2560 gives "10" and 2688 gives "10.50000000". Eight decimals are enough to write any
    // multiple of 1/256 exactly, as 1/256 is 0.00390625.
    if (fixed % 256 == 0) {
        return std::to_string(fixed / 256);
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.8f", static_cast<double>(fixed) / 256.0);
    return text;
}

// Standard output is fully buffered when it is a pipe, so without the flush a reader waiting for a
// line would not get it in time.
void Say(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

// One output and the surface covering it. Position and name come from the xdg-output object, while
// width and height come from the layer surface's configure event. The listeners hold a plain
// pointer to this struct, so it must stay at one address while its proxies live.
struct Output {
    std::uint32_t global = 0;
    wl_output* output = nullptr;
    zxdg_output_v1* logical = nullptr;
    std::string name;
    std::int32_t x = 0;
    std::int32_t y = 0;
    wl_surface* surface = nullptr;
    zwlr_layer_surface_v1* layer = nullptr;
    wl_buffer* buffer = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool shown = false;
};

// The state the listeners share. The pointer, seat and registry listeners are given no data
// pointer and reach it through the global below.
struct Watcher {
    wl_display* display = nullptr;
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    wl_seat* seat = nullptr;
    zwlr_layer_shell_v1* layer_shell = nullptr;
    zxdg_output_manager_v1* output_manager = nullptr;
    wl_pointer* pointer = nullptr;
    std::vector<std::unique_ptr<Output>> outputs;
    zwlr_layer_shell_v1_layer layer = ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY;
    Output* under_pointer = nullptr;
    // Local to the surface under the pointer, in 1/256 pixel; LayoutText adds the output's
    // position.
    wl_fixed_t x = 0;
    wl_fixed_t y = 0;
};

Watcher watcher;

std::string LayoutText() {
    const Output* output = watcher.under_pointer;
    // Widened to 64 bits before scaling. On an output at x 1024, a local 76 pixels is 19456, and
    // 1024 * 256 + 19456 = 281600, which prints as 1100. With no output under the pointer the
    // offset is 0.
    const std::int64_t x = std::int64_t{output != nullptr ? output->x : 0} * 256 + watcher.x;
    const std::int64_t y = std::int64_t{output != nullptr ? output->y : 0} * 256 + watcher.y;
    return FixedText(x) + " " + FixedText(y);
}

// A buffer of the surface's size in one light colour, so a screenshot shows
// where the watcher is.
wl_buffer* SolidBuffer(std::int32_t width, std::int32_t height) {
    // Four bytes a pixel: 1024x768 has a stride of 4096 and takes 3145728 bytes.
    const std::int32_t stride = width * 4;
    const std::size_t size = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
    const int fd = memfd_create("wayland_pointer_watcher", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(size)) != 0) {
        std::perror("wayland_pointer_watcher: buffer");
        std::exit(1);
    }
    void* pixels = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED) {
        std::perror("wayland_pointer_watcher: mmap");
        std::exit(1);
    }
    std::fill_n(static_cast<std::uint32_t*>(pixels), size / 4, 0xffd8d8f0U);
    // The mapping was needed only to fill the memory; the compositor maps the same memory through
    // the descriptor.
    munmap(pixels, size);
    wl_shm_pool* pool = wl_shm_create_pool(watcher.shm, fd, static_cast<std::int32_t>(size));
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_ARGB8888);
    // The buffer keeps the pool's memory alive on the compositor's side, so the pool can go at
    // once. The descriptor can be closed too, because libwayland duplicated it when the request
    // was queued.
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

void ForgetSurface(Output& output) {
    // Global removal erases the Output right after this call, so under_pointer must not go on
    // pointing at it.
    if (watcher.under_pointer == &output) {
        watcher.under_pointer = nullptr;
    }
    if (output.layer != nullptr) {
        // The layer surface is a role on the wl_surface and has to be destroyed first. Setting
        // both to null lets this run again when the output is removed after a closed event, and
        // lets ShowOn cover the output anew.
        zwlr_layer_surface_v1_destroy(output.layer);
        wl_surface_destroy(output.surface);
        output.layer = nullptr;
        output.surface = nullptr;
    }
    if (output.buffer != nullptr) {
        wl_buffer_destroy(output.buffer);
        output.buffer = nullptr;
    }
}

void SayOutput(const Output& output) {
    Say("output " + output.name + " " + std::to_string(output.x) + " " + std::to_string(output.y) + " " +
        std::to_string(output.width) + " " + std::to_string(output.height));
}

// A frame callback fires once and its proxy belongs to the client, so it is destroyed here.
// Setting shown lets later done events report the output again.
const wl_callback_listener kShownListener{[](void* data, wl_callback* callback, std::uint32_t) {
    auto& output = *static_cast<Output*>(data);
    wl_callback_destroy(callback);
    output.shown = true;
    SayOutput(output);
}};

const zwlr_layer_surface_v1_listener kLayerListener{
    .configure =
        [](void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial, std::uint32_t width,
           std::uint32_t height) {
            auto& output = *static_cast<Output*>(data);
            // The acknowledgement must come before the commit that answers this configure, in both
            // branches below.
            zwlr_layer_surface_v1_ack_configure(layer, serial);
            // The size is unchanged, so the buffer already attached still fits and a bare commit
            // completes the exchange.
            if (output.buffer != nullptr && output.width == static_cast<std::int32_t>(width) &&
                output.height == static_cast<std::int32_t>(height)) {
                wl_surface_commit(output.surface);
                return;
            }
            if (output.buffer != nullptr) {
                wl_buffer_destroy(output.buffer);
            }
            output.width = static_cast<std::int32_t>(width);
            output.height = static_cast<std::int32_t>(height);
            output.buffer = SolidBuffer(output.width, output.height);
            // Holds back the done handler's report until the compositor has drawn the new size.
            output.shown = false;
            wl_surface_attach(output.surface, output.buffer, 0, 0);
            wl_surface_damage(output.surface, 0, 0, output.width, output.height);
            // Said once the compositor has drawn the surface: only then does
            // the pointer find it.
            wl_callback_add_listener(wl_surface_frame(output.surface), &kShownListener, &output);
            wl_surface_commit(output.surface);
        },
    .closed = [](void* data, zwlr_layer_surface_v1*) { ForgetSurface(*static_cast<Output*>(data)); },
};

// Covers the output once its name and position are known.
void ShowOn(Output& output) {
    // Done events repeat, so an output already covered is left alone. An empty name means the
    // xdg-output events have not arrived yet; a later done event tries again.
    if (output.surface != nullptr || output.name.empty()) {
        return;
    }
    output.surface = wl_compositor_create_surface(watcher.compositor);
    output.layer = zwlr_layer_shell_v1_get_layer_surface(watcher.layer_shell, output.surface, output.output,
                                                         watcher.layer, "wayland_pointer_watcher");
    // No size is set, which layer-shell allows only when opposite edges are anchored. With all
    // four anchored the compositor picks the size and sends it in configure.
    zwlr_layer_surface_v1_set_anchor(
        output.layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                          ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    // Over the whole output, whatever other surfaces reserve.
    zwlr_layer_surface_v1_set_exclusive_zone(output.layer, -1);
    zwlr_layer_surface_v1_add_listener(output.layer, &kLayerListener, &output);
    // This first commit carries no buffer, as layer-shell requires: it asks for the configure
    // event, whose handler attaches one.
    wl_surface_commit(output.surface);
}

const zxdg_output_v1_listener kLogicalListener{
    .logical_position =
        [](void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y) {
            // Only stored here. From xdg-output version 3 on, the wl_output done event closes a
            // batch of changes, and its handler acts on position and name together.
            auto& output = *static_cast<Output*>(data);
            output.x = x;
            output.y = y;
        },
    .logical_size = [](void*, zxdg_output_v1*, std::int32_t, std::int32_t) {},
    .done = [](void*, zxdg_output_v1*) {},
    .name = [](void* data, zxdg_output_v1*, const char* name) { static_cast<Output*>(data)->name = name; },
    .description = [](void*, zxdg_output_v1*, const char*) {},
};

const wl_output_listener kOutputListener{
    .geometry = [](void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                   const char*, const char*, std::int32_t) {},
    .mode = [](void*, wl_output*, std::uint32_t, std::int32_t, std::int32_t, std::int32_t) {},
    // Also the end of a move: said again with the new position.
    .done =
        [](void* data, wl_output*) {
            // The first done with a name creates the surface, and the "output" line follows from
            // the frame callback. Once shown, each further done repeats the line with the current
            // values, even if nothing moved.
            auto& output = *static_cast<Output*>(data);
            ShowOn(output);
            if (output.shown) {
                SayOutput(output);
            }
        },
    .scale = [](void*, wl_output*, std::int32_t) {},
    .name = [](void*, wl_output*, const char*) {},
    .description = [](void*, wl_output*, const char*) {},
};

// The null check matters because outputs not yet covered have a null surface and would otherwise
// match a null argument, which libwayland passes for a surface already destroyed here.
Output* OutputOf(wl_surface* surface) {
    for (const auto& output : watcher.outputs) {
        if (output->surface == surface && surface != nullptr) {
            return output.get();
        }
    }
    return nullptr;
}

// Value-initialised, then filled: libwayland 1.23 (Debian 13) has members
// (axis_relative_direction) that 1.21 (Debian 12) lacks, which the seat's
// version never sends.
const wl_pointer_listener kPointerListener = [] {
    wl_pointer_listener listener{};
    listener.enter = [](void*, wl_pointer*, std::uint32_t, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
        watcher.under_pointer = OutputOf(surface);
        watcher.x = x;
        watcher.y = y;
        Say("enter " + LayoutText() + " 0 " + std::to_string(MonotonicMicroseconds()) + " " +
            (watcher.under_pointer != nullptr ? watcher.under_pointer->name : "?"));
    };
    listener.leave = [](void*, wl_pointer*, std::uint32_t, wl_surface* surface) {
        const Output* output = OutputOf(surface);
        Say("leave 0 0 0 " + std::to_string(MonotonicMicroseconds()) + " " +
            (output != nullptr ? output->name : "?"));
        watcher.under_pointer = nullptr;
    };
    listener.motion = [](void*, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
        watcher.x = x;
        watcher.y = y;
        Say("motion " + LayoutText() + " 0 " + std::to_string(MonotonicMicroseconds()));
    };
    listener.button = [](void*, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t button,
                         std::uint32_t state) {
        const char* number = button == BTN_LEFT ? "1" : button == BTN_RIGHT ? "3" : "0";
        Say(std::string(state == WL_POINTER_BUTTON_STATE_PRESSED ? "press " : "release ") + LayoutText() +
            " " + number + " " + std::to_string(MonotonicMicroseconds()));
    };
    listener.axis = [](void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {};
    listener.frame = [](void*, wl_pointer*) {};
    listener.axis_source = [](void*, wl_pointer*, std::uint32_t) {};
    listener.axis_stop = [](void*, wl_pointer*, std::uint32_t, std::uint32_t) {};
    listener.axis_discrete = [](void*, wl_pointer*, std::uint32_t, std::int32_t) {};
    listener.axis_value120 = [](void*, wl_pointer*, std::uint32_t, std::int32_t) {};
    return listener;
}();

const wl_callback_listener kPointerOnListener{[](void*, wl_callback* callback, std::uint32_t) {
    wl_callback_destroy(callback);
    Say("pointer on");
}};

const wl_seat_listener kSeatListener{
    .capabilities =
        [](void*, wl_seat* seat, std::uint32_t capabilities) {
            const bool has_pointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
            // Capabilities may be announced again without a change; comparing with the pointer
            // held means only a real gain or loss is acted on.
            if (has_pointer && watcher.pointer == nullptr) {
                watcher.pointer = wl_seat_get_pointer(seat);
                wl_pointer_add_listener(watcher.pointer, &kPointerListener, nullptr);
                // Said once the compositor has the pointer: events it sends
                // before that reach no one.
                wl_callback_add_listener(wl_display_sync(watcher.display), &kPointerOnListener, nullptr);
            } else if (!has_pointer && watcher.pointer != nullptr) {
                // Events for the old pointer stop here. Clearing pointer lets a later gain fetch a
                // new one and say "pointer on" again.
                wl_pointer_destroy(watcher.pointer);
                watcher.pointer = nullptr;
                watcher.under_pointer = nullptr;
                Say("pointer off");
            }
        },
    .name = [](void*, wl_seat*, const char*) {},
};

// Called both when an output appears and when the manager does, since the registry promises no
// order. Whichever comes second creates the xdg-output object, and the null check keeps it to one.
void WatchOutput(Output& output) {
    if (output.logical == nullptr && watcher.output_manager != nullptr) {
        output.logical = zxdg_output_manager_v1_get_xdg_output(watcher.output_manager, output.output);
        zxdg_output_v1_add_listener(output.logical, &kLogicalListener, &output);
    }
}

// Binding above the offered version is a protocol error, so the lower one is taken: offered 6 and
// wanted 4 binds 4, offered 3 binds 3.
template <typename Proxy>
Proxy* Bind(wl_registry* registry, std::uint32_t name, const wl_interface& interface, std::uint32_t offered,
            std::uint32_t wanted) {
    return static_cast<Proxy*>(wl_registry_bind(registry, name, &interface, std::min(offered, wanted)));
}

const wl_registry_listener kRegistryListener{
    .global =
        [](void*, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
            const std::string_view announced = interface;
            if (announced == wl_compositor_interface.name) {
                watcher.compositor = Bind<wl_compositor>(registry, name, wl_compositor_interface, version, 4);
            } else if (announced == wl_shm_interface.name) {
                watcher.shm = Bind<wl_shm>(registry, name, wl_shm_interface, version, 1);
            } else if (announced == wl_seat_interface.name && watcher.seat == nullptr) {
                // The first seat announced is the one watched. At version 1 it sends no name, and
                // its pointer sends none of the frame or axis detail events.
                watcher.seat = Bind<wl_seat>(registry, name, wl_seat_interface, version, 1);
                wl_seat_add_listener(watcher.seat, &kSeatListener, nullptr);
            } else if (announced == zwlr_layer_shell_v1_interface.name) {
                watcher.layer_shell =
                    Bind<zwlr_layer_shell_v1>(registry, name, zwlr_layer_shell_v1_interface, version, 1);
            } else if (announced == zxdg_output_manager_v1_interface.name) {
                watcher.output_manager = Bind<zxdg_output_manager_v1>(
                    registry, name, zxdg_output_manager_v1_interface, version, 3);
                for (const auto& output : watcher.outputs) {
                    WatchOutput(*output);
                }
            } else if (announced == wl_output_interface.name) {
                // Allocated separately so its address survives growth of the vector; the listeners
                // keep that address.
                auto output = std::make_unique<Output>();
                output->global = name;
                // Version 2 is the first with the done event, which ShowOn depends on.
                output->output = Bind<wl_output>(registry, name, wl_output_interface, version, 2);
                wl_output_add_listener(output->output, &kOutputListener, output.get());
                WatchOutput(*output);
                watcher.outputs.push_back(std::move(output));
            }
        },
    .global_remove =
        [](void*, wl_registry*, std::uint32_t name) {
            // The registry reports removal of every kind of global by number, so one that matches
            // no output is ignored.
            const auto found = std::find_if(watcher.outputs.begin(), watcher.outputs.end(),
                                            [&](const auto& output) { return output->global == name; });
            if (found == watcher.outputs.end()) {
                return;
            }
            Output& output = **found;
            ForgetSurface(output);
            if (output.logical != nullptr) {
                zxdg_output_v1_destroy(output.logical);
            }
            wl_output_destroy(output.output);
            // Written before the erase, which frees the name along with the output.
            Say("output-gone " + output.name);
            watcher.outputs.erase(found);
        },
};

int stop_pipe[2] = {-1, -1};

// A signal handler may call only async-signal-safe functions, and write is one. The byte stays in
// the pipe, so a signal arriving just before poll still wakes it.
void OnStopSignal(int) {
    const char byte = 1;
    const ssize_t written = write(stop_pipe[1], &byte, 1);
    (void)written;
}

// Dispatches events until a stop signal, the timeout or a broken connection.
void WatchUntilStopped(wl_display* display, double timeout_seconds) {
    const std::int64_t deadline = MonotonicMicroseconds() + static_cast<std::int64_t>(timeout_seconds * 1e6);
    for (;;) {
        // Reading may be prepared only when the queue is empty, so events already queued are
        // dispatched first. Flushing afterwards sends the requests their handlers made; otherwise
        // poll could wait for answers to requests still held here.
        while (wl_display_prepare_read(display) != 0) {
            wl_display_dispatch_pending(display);
        }
        wl_display_flush(display);
        std::array<pollfd, 2> fds{{{wl_display_get_fd(display), POLLIN, 0}, {stop_pipe[0], POLLIN, 0}}};
        // Worked out anew each round from the fixed deadline, so events do not extend the run.
        // Under 1 ms left counts as 0 and ends it without polling.
        const std::int64_t left_ms = (deadline - MonotonicMicroseconds()) / 1000;
        const int ready = left_ms > 0 ? poll(fds.data(), fds.size(), static_cast<int>(left_ms)) : 0;
        if (ready <= 0 || fds[1].revents != 0) {
            // A successful prepare must be followed by a read or a cancel. After an interrupted
            // poll the loop goes round again, and a stop signal's byte is then found in the pipe.
            wl_display_cancel_read(display);
            if (ready < 0 && errno == EINTR) {
                continue;
            }
            return;
        }
        if (wl_display_read_events(display) != 0 || wl_display_dispatch_pending(display) < 0) {
            std::fprintf(stderr, "wayland_pointer_watcher: the connection to the compositor broke\n");
            return;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    double timeout_seconds = 120;
    bool usage_error = false;
    for (int i = 1; i < argc && !usage_error; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--timeout" && i + 1 < argc) {
            // Text that is not a number gives 0 and is turned down below. A --timeout with nothing
            // after it ends in the last branch as a usage error.
            timeout_seconds = std::strtod(argv[++i], nullptr);
        } else if (argument == "--below-windows") {
            watcher.layer = ZWLR_LAYER_SHELL_V1_LAYER_BOTTOM;
        } else {
            usage_error = true;
        }
    }
    if (usage_error || timeout_seconds <= 0) {
        std::fprintf(stderr, "usage: wayland_pointer_watcher [--timeout SECONDS] [--below-windows]\n");
        return 2;
    }
    // The pipe has to exist before the handlers are installed, because they write to it.
    if (pipe(stop_pipe) != 0) {
        std::perror("wayland_pointer_watcher: pipe");
        return 1;
    }
    struct sigaction stop {};
    stop.sa_handler = OnStopSignal;
    sigaction(SIGTERM, &stop, nullptr);
    sigaction(SIGINT, &stop, nullptr);

    wl_display* display = wl_display_connect(nullptr);
    watcher.display = display;
    if (display == nullptr) {
        std::fprintf(stderr, "wayland_pointer_watcher: cannot connect to the Wayland compositor\n");
        return 1;
    }
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, nullptr);
    // Waits until the compositor has announced its globals, so a null below means the interface is
    // not offered.
    wl_display_roundtrip(display);
    if (watcher.compositor == nullptr || watcher.shm == nullptr || watcher.seat == nullptr ||
        watcher.layer_shell == nullptr || watcher.output_manager == nullptr) {
        std::fprintf(stderr,
                     "wayland_pointer_watcher: the compositor lacks wl_compositor, wl_shm, wl_seat, "
                     "zwlr_layer_shell_v1 or zxdg_output_manager_v1\n");
        return 1;
    }
    WatchUntilStopped(display, timeout_seconds);
    // Said whichever way the loop ended, and the exit status is then 0; setup failures return 1
    // before this, usage errors 2.
    Say("end");
    wl_display_disconnect(display);
    return 0;
}
