#pragma once

namespace vellumar {

// Where the window of a program that drives a desktop is to live: the X11
// desktop's on its X display (also as XWayland: the window must live on the
// display it reads and drives), a Wayland desktop's on the Wayland session,
// others where Qt's own choice puts it (a desktop row's "home:").
enum class DesktopHome { XDisplay, Wayland, Anywhere };

}  // namespace vellumar
