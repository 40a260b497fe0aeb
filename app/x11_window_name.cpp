#include "app/x11_window_name.h"

// Qt's headers before Xlib's, whose macros (Bool, Status) clash with Qt's names.
#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xatom.h>
// clang-format on

namespace vellumar {

namespace {

// Qt's own title format: the caption, an em dash, the program's name.
QByteArray FullTitle(const QString& title) {
    const QString name = QGuiApplication::applicationDisplayName();
    if (title.isEmpty() || title.endsWith(name)) return (title.isEmpty() ? name : title).toUtf8();
    return (title + QString::fromUtf8(" \u2014 ") + name).toUtf8();
}

void WriteName(QWidget& window, const QString& title) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->display() == nullptr) return;
    Display* display = x11->display();
    const QByteArray full = FullTitle(title);
    XChangeProperty(display, static_cast<Window>(window.winId()), XA_WM_NAME,
                    XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(full.constData()), static_cast<int>(full.size()));
    XFlush(display);
}

}  // namespace

void KeepX11WindowNameFull(QWidget& window) {
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) return;
    // Connected after Qt's own handling, so it writes last.
    QObject::connect(&window, &QWidget::windowTitleChanged, &window,
                     [&window](const QString& title) { WriteName(window, title); });
    WriteName(window, window.windowTitle());
}

}  // namespace vellumar
