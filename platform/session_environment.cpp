#include "platform/session_environment.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace vellumar {

std::optional<std::string> VariableValue(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    return value;
}

bool SameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

std::optional<std::string> WaylandCalledFor() {
    if (VariableValue("WAYLAND_DISPLAY")) return "WAYLAND_DISPLAY is set";
    if (VariableValue("XDG_SESSION_TYPE") == "wayland") return "XDG_SESSION_TYPE is wayland";
    return std::nullopt;
}

std::optional<std::string> WaylandSessionOf(std::string_view desktop) {
    if (!WaylandCalledFor()) return std::nullopt;
    const std::string desktops = VariableValue("XDG_CURRENT_DESKTOP").value_or("");
    std::size_t start = 0;
    while (start <= desktops.size()) {
        const std::size_t end = std::min(desktops.find(':', start), desktops.size());
        if (SameName(std::string_view(desktops).substr(start, end - start), desktop)) {
            return "a Wayland session of " + std::string(desktop) + " (XDG_CURRENT_DESKTOP=" + desktops + ")";
        }
        start = end + 1;
    }
    return std::nullopt;
}

std::string AdviceWithoutADisplay() {
    if (VariableValue("DISPLAY") || VariableValue("WAYLAND_DISPLAY")) return "";
    return " Run it inside a desktop session, or set DISPLAY (DISPLAY=:0 is the first X display) or "
           "WAYLAND_DISPLAY to the display to use.";
}

}  // namespace vellumar
