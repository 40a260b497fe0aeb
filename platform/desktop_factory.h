#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop.h"
#include "platform/desktop_row.h"

namespace vellumar {

struct DesktopOpening {
    // Nothing when no backend could be opened.
    std::unique_ptr<Desktop> desktop;
    // The backend it comes from, where there is a desktop: the front ends ask
    // this, never a name (one backend may show under more than one: "X11",
    // "X11 (XWayland)").
    DesktopKind kind = DesktopKind::Simulated;
    // Where the program's window is to live (its row's home).
    DesktopHome home = DesktopHome::Anywhere;
    // One line: which backend was chosen and why, or why none could be
    // opened, in words a person can act on ("No X display: DISPLAY is not
    // set.").
    std::string explanation;
};

// The names a person may ask for: the backends of this build in the order
// the automatic choice tries them (DesktopRows()), then "simulated".
std::vector<std::string> DesktopBackendNames();

// Opens the desktop backend asked for by name, or, when requested is empty,
// the one that fits the session the program runs in. Each backend is probed
// before it is claimed. The simulated desktop is opened only when asked for by
// name, never as a fallback.
DesktopOpening OpenDesktop(std::string_view requested);

}  // namespace vellumar
