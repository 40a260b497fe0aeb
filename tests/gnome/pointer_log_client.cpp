// A Wayland client for the tests: one fullscreen window on the compositor's
// monitor, writing on stdout, one line each, what its pointer sees:
//   mapped W H           the window is shown at W x H
//   enter X Y MICROSECONDS / leave
//   motion X Y MICROSECONDS   (CLOCK_MONOTONIC when the event was read)
//   press left X Y / release right X Y ...
//   focus / no focus              the window has the keyboard focus, or lost it
//   key CODE down / key CODE up   an evdev key code, while it has it
//   no pointer           the seat lost its pointer
// in surface pixels, which on a fullscreen window at scale 1 are the
// monitor's. Runs until killed or the compositor goes.
#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string_view>

#include "xdg-shell-client-protocol.h"

namespace {

struct Client {
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    xdg_wm_base* wm_base = nullptr;
    wl_seat* seat = nullptr;
    wl_pointer* pointer = nullptr;
    wl_keyboard* keyboard = nullptr;
    wl_surface* surface = nullptr;
    wl_buffer* buffer = nullptr;
    int x = 0;
    int y = 0;
};

int Whole(wl_fixed_t value) { return static_cast<int>(std::lround(wl_fixed_to_double(value))); }

long long NowMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
}

void OnEnter(void* data, wl_pointer*, std::uint32_t, wl_surface*, wl_fixed_t x, wl_fixed_t y) {
    auto* client = static_cast<Client*>(data);
    client->x = Whole(x);
    client->y = Whole(y);
    std::printf("enter %d %d %lld\n", client->x, client->y, NowMicroseconds());
}

void OnLeave(void*, wl_pointer*, std::uint32_t, wl_surface*) { std::printf("leave\n"); }

void OnMotion(void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
    auto* client = static_cast<Client*>(data);
    client->x = Whole(x);
    client->y = Whole(y);
    std::printf("motion %d %d %lld\n", client->x, client->y, NowMicroseconds());
}

void OnButton(void* data, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t button,
              std::uint32_t state) {
    auto* client = static_cast<Client*>(data);
    const char* name = button == BTN_LEFT ? "left" : button == BTN_RIGHT ? "right" : "other";
    std::printf("%s %s %d %d\n", state == WL_POINTER_BUTTON_STATE_PRESSED ? "press" : "release", name,
                client->x, client->y);
}

void OnAxis(void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {}
void OnFrame(void*, wl_pointer*) {}
void OnAxisSource(void*, wl_pointer*, std::uint32_t) {}
void OnAxisStop(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
void OnAxisDiscrete(void*, wl_pointer*, std::uint32_t, std::int32_t) {}

// Bound at version 5: the later events are never sent. Value-initialised, then
// filled: libwayland 1.23 (Debian 13) has members that 1.21 (Debian 12) lacks.
const wl_pointer_listener kPointerListener = [] {
    wl_pointer_listener listener{};
    listener.enter = OnEnter;
    listener.leave = OnLeave;
    listener.motion = OnMotion;
    listener.button = OnButton;
    listener.axis = OnAxis;
    listener.frame = OnFrame;
    listener.axis_source = OnAxisSource;
    listener.axis_stop = OnAxisStop;
    listener.axis_discrete = OnAxisDiscrete;
    return listener;
}();

// The keymap is not needed: the codes are what the tests compare.
void OnKeymap(void*, wl_keyboard*, std::uint32_t, int fd, std::uint32_t) { close(fd); }
void OnKeyboardEnter(void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) { std::printf("focus\n"); }
void OnKeyboardLeave(void*, wl_keyboard*, std::uint32_t, wl_surface*) { std::printf("no focus\n"); }
void OnKey(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key, std::uint32_t state) {
    std::printf("key %u %s\n", key, state == WL_KEYBOARD_KEY_STATE_PRESSED ? "down" : "up");
}
void OnModifiers(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                 std::uint32_t) {}
void OnRepeatInfo(void*, wl_keyboard*, std::int32_t, std::int32_t) {}

const wl_keyboard_listener kKeyboardListener{OnKeymap, OnKeyboardEnter, OnKeyboardLeave,
                                             OnKey,    OnModifiers,     OnRepeatInfo};

// A virtual pointer appears on the seat only when a remote-desktop session
// first moves it, and goes with the last session, so the capability comes and
// goes while the window is up.
void OnCapabilities(void* data, wl_seat* seat, std::uint32_t capabilities) {
    auto* client = static_cast<Client*>(data);
    const bool pointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
    if (pointer && client->pointer == nullptr) {
        client->pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(client->pointer, &kPointerListener, client);
    } else if (!pointer && client->pointer != nullptr) {
        wl_pointer_release(client->pointer);
        client->pointer = nullptr;
        std::printf("no pointer\n");
    }
    const bool keyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
    if (keyboard && client->keyboard == nullptr) {
        client->keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(client->keyboard, &kKeyboardListener, client);
    } else if (!keyboard && client->keyboard != nullptr) {
        wl_keyboard_release(client->keyboard);
        client->keyboard = nullptr;
    }
}

void OnSeatName(void*, wl_seat*, const char*) {}

const wl_seat_listener kSeatListener{OnCapabilities, OnSeatName};

void OnPing(void*, xdg_wm_base* wm_base, std::uint32_t serial) { xdg_wm_base_pong(wm_base, serial); }

const xdg_wm_base_listener kWmBaseListener{OnPing};

void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
    auto* client = static_cast<Client*>(data);
    const std::string_view offered(interface);
    if (offered == wl_compositor_interface.name) {
        client->compositor =
            static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
    } else if (offered == wl_shm_interface.name) {
        client->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (offered == xdg_wm_base_interface.name) {
        client->wm_base =
            static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
        xdg_wm_base_add_listener(client->wm_base, &kWmBaseListener, client);
    } else if (offered == wl_seat_interface.name) {
        client->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 5));
        wl_seat_add_listener(client->seat, &kSeatListener, client);
    }
}

void OnGlobalRemove(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener kRegistryListener{OnGlobal, OnGlobalRemove};

// A plain grey buffer of the configured size, so the window is shown.
wl_buffer* GreyBuffer(wl_shm* shm, int width, int height) {
    const int stride = width * 4;
    const int size = stride * height;
    const int fd = memfd_create("pointer-log-client", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, size) < 0) return nullptr;
    void* pixels = mmap(nullptr, static_cast<std::size_t>(size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    std::memset(pixels, 0x80, static_cast<std::size_t>(size));
    munmap(pixels, static_cast<std::size_t>(size));
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, size);
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

struct Window {
    Client* client;
    int width = 0;
    int height = 0;
};

void OnToplevelConfigure(void* data, xdg_toplevel*, std::int32_t width, std::int32_t height, wl_array*) {
    auto* window = static_cast<Window*>(data);
    if (width > 0 && height > 0) {
        window->width = width;
        window->height = height;
    }
}

void OnToplevelClose(void*, xdg_toplevel*) {}

// Bound at version 1: the later events are never sent.
const xdg_toplevel_listener kToplevelListener{OnToplevelConfigure, OnToplevelClose, nullptr, nullptr};

void OnSurfaceConfigure(void* data, xdg_surface* surface, std::uint32_t serial) {
    auto* window = static_cast<Window*>(data);
    Client* client = window->client;
    xdg_surface_ack_configure(surface, serial);
    if (client->buffer != nullptr || window->width == 0) {
        wl_surface_commit(client->surface);
        return;
    }
    client->buffer = GreyBuffer(client->shm, window->width, window->height);
    if (client->buffer == nullptr) {
        std::fprintf(stderr, "pointer_log_client: no shared memory for the window\n");
        return;
    }
    wl_surface_attach(client->surface, client->buffer, 0, 0);
    wl_surface_damage(client->surface, 0, 0, window->width, window->height);
    wl_surface_commit(client->surface);
    std::printf("mapped %d %d\n", window->width, window->height);
}

const xdg_surface_listener kSurfaceListener{OnSurfaceConfigure};

}  // namespace

int main() {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "pointer_log_client: cannot connect to the Wayland display\n");
        return 1;
    }
    Client client;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &client);
    wl_display_roundtrip(display);
    if (client.compositor == nullptr || client.shm == nullptr || client.wm_base == nullptr ||
        client.seat == nullptr) {
        std::fprintf(
            stderr,
            "pointer_log_client: the compositor lacks wl_compositor, wl_shm, xdg_wm_base or wl_seat\n");
        return 1;
    }
    Window window{&client};
    client.surface = wl_compositor_create_surface(client.compositor);
    xdg_surface* shell_surface = xdg_wm_base_get_xdg_surface(client.wm_base, client.surface);
    xdg_surface_add_listener(shell_surface, &kSurfaceListener, &window);
    xdg_toplevel* toplevel = xdg_surface_get_toplevel(shell_surface);
    xdg_toplevel_add_listener(toplevel, &kToplevelListener, &window);
    xdg_toplevel_set_title(toplevel, "pointer log");
    xdg_toplevel_set_fullscreen(toplevel, nullptr);
    wl_surface_commit(client.surface);
    while (wl_display_dispatch(display) != -1) {}
    return 0;
}
