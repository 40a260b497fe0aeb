#pragma once

class QWidget;

namespace vellumar {

// On X11, keeps the window's WM_NAME equal to the title the desktop shows
// (the caption, then the program's name): Qt writes the program's name only
// into _NET_WM_NAME, and tools such as xdotool search --name read WM_NAME.
// Does nothing on other platforms.
void KeepX11WindowNameFull(QWidget& window);

}  // namespace vellumar
