// Types keys into KWin as a keyboard would, through KWin's fake input (the
// test grants it this program), so a test can drive the focused window.
//
// Usage: kwin_key_driver KEY...
// Each KEY is +CODE (press) or -CODE (release), CODE a Linux key code
// (linux/input-event-codes.h: 56 left Alt, 30 A). Exits 0 once KWin has
// read them all, 1 with one line when it cannot.
#include <wayland-client.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "fake-input-client-protocol.h"

namespace {

org_kde_kwin_fake_input* fake_input = nullptr;

void Announced(void*, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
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
        std::fputs("kwin_key_driver: cannot connect to the compositor\n", stderr);
        return 1;
    }
    static constexpr wl_registry_listener kListener{&Announced, &Withdrawn};
    wl_registry_add_listener(wl_display_get_registry(display), &kListener, nullptr);
    wl_display_roundtrip(display);
    if (fake_input == nullptr) {
        std::fputs("kwin_key_driver: KWin grants no fake input (version 4) to this program\n", stderr);
        return 1;
    }
    org_kde_kwin_fake_input_authenticate(fake_input, "kwin_key_driver", "test keys");
    for (int i = 1; i < argc; ++i) {
        const char* key = argv[i];
        if ((key[0] != '+' && key[0] != '-') || std::strlen(key) < 2) {
            std::fprintf(stderr, "kwin_key_driver: %s is not +CODE or -CODE\n", key);
            return 1;
        }
        org_kde_kwin_fake_input_keyboard_key(fake_input, static_cast<std::uint32_t>(std::atoi(key + 1)),
                                             key[0] == '+' ? WL_KEYBOARD_KEY_STATE_PRESSED
                                                           : WL_KEYBOARD_KEY_STATE_RELEASED);
    }
    const bool read = wl_display_roundtrip(display) >= 0;
    wl_display_disconnect(display);
    if (!read) {
        std::fputs("kwin_key_driver: the connection to KWin was lost\n", stderr);
        return 1;
    }
    return 0;
}
