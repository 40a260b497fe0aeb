// Types keys into KWin as a keyboard would, or moves the pointer as a second
// mouse would, through KWin's fake input (the test grants it this program):
// the person at the desktop, for the tests.
//
// Usage: kwin_input_driver INPUT...
// Each INPUT is +CODE (press) or -CODE (release), CODE a Linux key code
// (linux/input-event-codes.h: 56 left Alt, 30 A), B+CODE or B-CODE, the same
// for a pointer button (272 left, 273 right), @X,Y, a move to that layout
// pixel, or ~MS, a wait of MS milliseconds once KWin has read what came
// before (a client sees the seat's pointer only a while after a first fake
// input appears). Exits 0 once KWin has read them all, 1 with one line when it
// cannot.
#include <unistd.h>
#include <wayland-client.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "fake-input-client-protocol.h"

namespace {

org_kde_kwin_fake_input* fake_input = nullptr;

void Announced(void*, wl_registry* registry, std::uint32_t name, const char* interface,
               std::uint32_t version) {
    if (std::string_view(interface) == org_kde_kwin_fake_input_interface.name && version >= 4) {
        fake_input = static_cast<org_kde_kwin_fake_input*>(
            wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4));
    }
}

void Withdrawn(void*, wl_registry*, std::uint32_t) {}

}  // namespace

int main(int argc, char** argv) {
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        std::fputs("kwin_input_driver: cannot connect to the compositor\n", stderr);
        return 1;
    }
    static constexpr wl_registry_listener kListener{&Announced, &Withdrawn};
    wl_registry_add_listener(wl_display_get_registry(display), &kListener, nullptr);
    wl_display_roundtrip(display);
    if (fake_input == nullptr) {
        std::fputs("kwin_input_driver: KWin grants no fake input (version 4) to this program\n", stderr);
        return 1;
    }
    org_kde_kwin_fake_input_authenticate(fake_input, "kwin_input_driver", "test keys");
    for (int i = 1; i < argc; ++i) {
        const char* key = argv[i];
        int x = 0;
        int y = 0;
        int wait = 0;
        if (std::sscanf(key, "~%d", &wait) == 1) {
            if (wl_display_roundtrip(display) < 0) break;
            usleep(static_cast<useconds_t>(wait) * 1000);
            continue;
        }
        if (std::sscanf(key, "@%d,%d", &x, &y) == 2) {
            org_kde_kwin_fake_input_pointer_motion_absolute(fake_input, wl_fixed_from_int(x),
                                                            wl_fixed_from_int(y));
            continue;
        }
        const bool button = key[0] == 'B';
        const char* change = button ? key + 1 : key;
        if ((change[0] != '+' && change[0] != '-') || std::strlen(change) < 2) {
            std::fprintf(stderr, "kwin_input_driver: %s is not +CODE, -CODE, B+CODE, B-CODE, @X,Y or ~MS\n",
                         key);
            return 1;
        }
        const auto code = static_cast<std::uint32_t>(std::atoi(change + 1));
        const bool pressed = change[0] == '+';
        if (button) {
            org_kde_kwin_fake_input_button(
                fake_input, code,
                pressed ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
        } else {
            org_kde_kwin_fake_input_keyboard_key(
                fake_input, code, pressed ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
        }
    }
    const bool read = wl_display_roundtrip(display) >= 0;
    wl_display_disconnect(display);
    if (!read) {
        std::fputs("kwin_input_driver: the connection to KWin was lost\n", stderr);
        return 1;
    }
    return 0;
}
