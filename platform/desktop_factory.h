#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop.h"

namespace vellumar {

struct DesktopOpening {
    // Nothing when no backend could be opened.
    std::unique_ptr<Desktop> desktop;
    // One line: which backend was chosen and why, or why none could be
    // opened, in words a person can act on ("No X display: DISPLAY is not
    // set.").
    std::string explanation;
};

// The names a person may ask for, in the order the automatic choice tries
// them on this build ("x11", "win32", later the Wayland backends), and then
// "simulated".
std::vector<std::string> DesktopBackendNames();

// Opens the desktop backend asked for by name, or, when requested is empty,
// the one that fits the session the program runs in. Each backend is probed
// before it is claimed. The simulated desktop is opened only when asked for by
// name, never as a fallback.
DesktopOpening OpenDesktop(std::string_view requested);

}  // namespace vellumar
