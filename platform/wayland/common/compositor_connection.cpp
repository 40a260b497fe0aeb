#include "platform/wayland/common/compositor_connection.h"

#include <wayland-client.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/wayland/common/display_io.h"

namespace vellumar::wayland {

namespace {

constexpr std::chrono::seconds kAnswerTimeout{5};

std::string SocketName() {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    return name == nullptr ? std::string() : std::string(name);
}

}  // namespace

wl_display* ConnectToSessionCompositor(std::string& why_not) {
    const std::string name = SocketName();
    if (name.empty()) {
        why_not = "No Wayland session: WAYLAND_DISPLAY is not set.";
        return nullptr;
    }
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        why_not = "Cannot connect to the Wayland compositor \"" + name + "\" (" + std::strerror(errno) +
                  "): is it running, and is XDG_RUNTIME_DIR that of its session?";
    }
    return display;
}

std::string AwaitGlobalsAndOutputs(wl_display* display) {
    const auto asked = std::chrono::steady_clock::now();
    if (RoundTrip(display, kAnswerTimeout) && RoundTrip(display, kAnswerTimeout)) return {};
    // A connection that ends before the wait does is no compositor's.
    if (std::chrono::steady_clock::now() - asked < kAnswerTimeout) {
        return "\"" + SocketName() +
               "\" (WAYLAND_DISPLAY) closed the connection instead of answering as a Wayland compositor "
               "does: is it another program's socket?";
    }
    return "The Wayland compositor \"" + SocketName() + "\" did not answer within " +
           std::to_string(kAnswerTimeout.count()) + " seconds.";
}

}  // namespace vellumar::wayland
