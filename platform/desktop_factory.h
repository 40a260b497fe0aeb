#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop.h"

namespace vellumar {

// Which backend a desktop comes from. The factory and the front ends ask
// this, never a name: the names are for people and messages, and one backend
// may show under more than one ("X11", "X11 (XWayland)").
enum class DesktopKind { Simulated, X11, Win32, Wlroots, Gnome, Kde };

struct DesktopOpening {
    // Nothing when no backend could be opened.
    std::unique_ptr<Desktop> desktop;
    // The backend it comes from, where there is a desktop.
    DesktopKind kind = DesktopKind::Simulated;
    // One line: which backend was chosen and why, or why none could be
    // opened, in words a person can act on ("No X display: DISPLAY is not
    // set.").
    std::string explanation;
};

// The names a person may ask for: the backends of this build in the order
// the automatic choice tries them (the table in desktop_factory.cpp), then
// "simulated".
std::vector<std::string> DesktopBackendNames();

// Opens the desktop backend asked for by name, or, when requested is empty,
// the one that fits the session the program runs in. Each backend is probed
// before it is claimed. The simulated desktop is opened only when asked for by
// name, never as a fallback.
DesktopOpening OpenDesktop(std::string_view requested);

}  // namespace vellumar
