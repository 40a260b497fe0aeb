#pragma once

#include <string>

#include "platform/desktop_home.h"

namespace vellumar {

// What decides where Qt can show the window, read before QApplication
// exists: Qt ends the program (SIGABRT) when the platform it asks for cannot
// be loaded or reached, so the choice is made here, where a missing piece can
// still be told in one line.
struct DisplayEnvironment {
    bool x_display = false;        // DISPLAY is set and not empty
    bool wayland_display = false;  // WAYLAND_DISPLAY is set and not empty
    std::string requested;         // QT_QPA_PLATFORM as a person set it, or empty
    bool wayland_plugin = false;   // Qt's Wayland platform plugin (qt6-wayland) is installed
};

struct QtPlatformChoice {
    // The value for QT_QPA_PLATFORM, or empty to leave it as it is.
    std::string platform;
    // Said with --verbose: why the window goes elsewhere than the desktop.
    std::string note;
    // One line when the window cannot be shown at all; the program then ends.
    std::string refusal;
};

QtPlatformChoice ChooseQtPlatform(const DisplayEnvironment& environment, DesktopHome home);

// The environment of this process, with the plugin looked up in Qt's plugin
// folders.
DisplayEnvironment ThisDisplayEnvironment();

}  // namespace vellumar
