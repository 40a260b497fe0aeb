#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/close_on_signal.h"
#include "app/close_when_destroyed.h"
#include "app/main_window.h"
#include "platform/x11/x11_desktop.h"
#include "timer/timer_service.h"

int main(int argc, char* argv[]) {
    // The pointer is read and driven through X11, so the window must live on the
    // same X display; under Wayland that is XWayland.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");

    std::string why_not;
    const auto desktop = vellumar::X11Desktop::Open(nullptr, why_not);
    if (!desktop) {
        std::fprintf(stderr, "Vellumar10: %s\n", why_not.c_str());
        return EXIT_FAILURE;
    }

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vellumar10"));
    QApplication::setApplicationVersion(QStringLiteral(VELLUMAR_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("vellumar10"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/vellumar10.svg")));

    vellumar::TForm1 form(*desktop, vellumar::SystemTimerService());
    const vellumar::CloseOnSignal close_on_signal(form);
    vellumar::CloseWhenDestroyed close_when_destroyed(form);
    form.show();
    return QApplication::exec();
}
