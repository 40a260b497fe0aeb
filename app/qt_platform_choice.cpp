#include "app/qt_platform_choice.h"

#include <QDir>
#include <QLibraryInfo>
#include <QStringList>
#include <QtGlobal>

namespace vellumar {

namespace {

constexpr const char* kNoWaylandPlugin =
    "Qt's Wayland platform plugin is not installed (Debian package qt6-wayland)";

// The Wayland session's own platform, with XWayland behind it where there is
// one, so that a compositor Qt cannot reach still leaves the X display.
std::string WaylandFirst(const DisplayEnvironment& environment) {
    return environment.x_display ? "wayland;xcb" : "wayland";
}

QtPlatformChoice ForWayland(const DisplayEnvironment& environment) {
    if (environment.wayland_plugin) return {WaylandFirst(environment), "", ""};
    if (environment.x_display) {
        return {"xcb", std::string(kNoWaylandPlugin) + ": the window is shown through XWayland.", ""};
    }
    return {"", "",
            std::string(kNoWaylandPlugin) +
                ", and no X display (DISPLAY) is set for XWayland: the window "
                "cannot be shown."};
}

}  // namespace

QtPlatformChoice ChooseQtPlatform(const DisplayEnvironment& environment, DesktopHome home) {
    if (!environment.requested.empty()) {
        if (environment.requested.starts_with("wayland") && !environment.wayland_plugin &&
            environment.requested.find(';') == std::string::npos) {
            return {"", "", "QT_QPA_PLATFORM asks for Wayland, but " + std::string(kNoWaylandPlugin) + "."};
        }
        return {};
    }
    switch (home) {
        case DesktopHome::XDisplay: return {"xcb", "", ""};
        case DesktopHome::Wayland: return ForWayland(environment);
        case DesktopHome::Anywhere: break;
    }
    if (environment.wayland_display) return ForWayland(environment);
    if (environment.x_display) return {"xcb", "", ""};
    return {"", "",
            "The window needs a display: neither DISPLAY nor WAYLAND_DISPLAY is set. Start it from a desktop "
            "session, or set DISPLAY (DISPLAY=:0 is the first X display) or WAYLAND_DISPLAY to the display "
            "to use (QT_QPA_PLATFORM=offscreen runs it unseen)."};
}

DisplayEnvironment ThisDisplayEnvironment() {
    DisplayEnvironment environment;
    environment.x_display = !qEnvironmentVariableIsEmpty("DISPLAY");
    environment.wayland_display = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    environment.requested = qEnvironmentVariable("QT_QPA_PLATFORM").toStdString();
    // Skipping empty parts keeps an unset QT_PLUGIN_PATH from adding an empty folder, which would
    // be searched as "/platforms" at the root.
    QStringList folders =
        qEnvironmentVariable("QT_PLUGIN_PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts);
    folders.append(QLibraryInfo::path(QLibraryInfo::PluginsPath));
    for (const QString& folder : folders) {
        const QDir platforms(folder + QStringLiteral("/platforms"));
        if (!platforms.entryList({QStringLiteral("libqwayland-*")}, QDir::Files).isEmpty()) {
            environment.wayland_plugin = true;
        }
    }
    return environment;
}

}  // namespace vellumar
