/*
 * Connects to the compositor, reads what it offers and decides whether replaying can work there.
 * why_not also steers the flow: once connected, an empty string means go on, and a sentence means
 * release everything and return nullptr. On success the display and the globals read from it are
 * handed to the WlrootsDesktop.
 */
#include "platform/wayland/wlroots/open_wlroots_desktop.h"

#include <wayland-client.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/wayland/wlroots/display_io.h"
#include "platform/wayland/wlroots/registry_globals.h"
#include "platform/wayland/wlroots/wlroots_desktop.h"

namespace vellumar {

namespace {

// Applies to each of the two round trips, so opening can take up to twice as long.
constexpr std::chrono::seconds kAnswerTimeout{5};

// The globals, then (asked for on the first answer) each output's geometry.
bool ReadGlobalsAndOutputs(wl_display* display) {
    return wlroots::RoundTrip(display, kAnswerTimeout) && wlroots::RoundTrip(display, kAnswerTimeout);
}

// Returns an empty string when the compositor can be used. When both globals are lacking, only the
// pointer manager is named.
std::string WhyNotUsable(const wlroots::RegistryGlobals& globals) {
    if (globals.PointerManager() == nullptr) {
        return "This Wayland compositor does not offer virtual pointers "
               "(zwlr_virtual_pointer_manager_v1); replaying needs a wlroots compositor such as "
               "sway, Hyprland, river or labwc.";
    }
    if (!globals.HasOutputManager()) {
        return "This Wayland compositor does not report its outputs' layout "
               "(zxdg_output_manager_v1), which replaying needs to place the pointer.";
    }
    return {};
}

}  // namespace

std::unique_ptr<Desktop> OpenWlrootsDesktop(std::string& why_not) {
    // Checked first because wl_display_connect falls back to a default socket name when the
    // variable is unset, and because the messages below quote the name.
    const char* name = std::getenv("WAYLAND_DISPLAY");
    if (name == nullptr || *name == '\0') {
        why_not = "No Wayland session: WAYLAND_DISPLAY is not set.";
        return nullptr;
    }
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        why_not = std::string("Cannot connect to the Wayland compositor \"") + name + "\" (" +
                  std::strerror(errno) + "): is it running, and is XDG_RUNTIME_DIR that of its session?";
        return nullptr;
    }
    auto globals = std::make_unique<wlroots::RegistryGlobals>(display);
    // RoundTrip returns false both for a closed connection and for a timeout, and the time taken
    // tells them apart. A round trip gives up only after its full 5 seconds, so a failure after
    // 0.1 seconds must be a connection that ended.
    const auto asked = std::chrono::steady_clock::now();
    if (!ReadGlobalsAndOutputs(display)) {
        // A connection that ends before the wait does is no compositor's.
        why_not = std::chrono::steady_clock::now() - asked < kAnswerTimeout
                      ? std::string("\"") + name +
                            "\" (WAYLAND_DISPLAY) closed the connection instead of answering as a Wayland "
                            "compositor does: is it another program's socket?"
                      : std::string("The Wayland compositor \"") + name + "\" did not answer within " +
                            std::to_string(kAnswerTimeout.count()) + " seconds.";
    } else {
        // Assigned even when nothing is wrong, which clears any text the caller left in why_not;
        // otherwise the test below would take that for a failure.
        why_not = WhyNotUsable(*globals);
    }
    if (!why_not.empty()) {
        // Built on the display, so released before it: destroying a Wayland object after
        // wl_display_disconnect would use a freed connection.
        globals.reset();
        wl_display_disconnect(display);
        return nullptr;
    }
    return std::make_unique<WlrootsDesktop>(display, std::move(globals));
}

}  // namespace vellumar
