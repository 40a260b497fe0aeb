#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "app/close_on_signal.h"
#include "app/close_when_destroyed.h"
#include "app/main_window.h"
#include "platform/desktop_factory.h"
#include "timer/timer_service.h"

namespace {

// The program's own options, before Qt sees the rest: --desktop NAME picks a
// desktop backend by name, --verbose says on stderr which one was chosen.
struct Options {
    std::string desktop;
    bool verbose = false;
};

Options TakeOptions(int& argc, char* argv[]) {
    Options options;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--verbose") {
            options.verbose = true;
        } else if (argument == "--desktop" && i + 1 < argc) {
            options.desktop = argv[++i];
        } else if (argument.starts_with("--desktop=")) {
            options.desktop = std::string(argument.substr(std::strlen("--desktop=")));
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    argv[argc] = nullptr;
    return options;
}

}  // namespace

int main(int argc, char* argv[]) {
    const Options options = TakeOptions(argc, argv);
    auto opening = vellumar::OpenDesktop(options.desktop);
    if (!opening.desktop) {
        std::fprintf(stderr, "Vellumar10: %s\n", opening.explanation.c_str());
        return EXIT_FAILURE;
    }
    if (options.verbose) std::fprintf(stderr, "Vellumar10: %s\n", opening.explanation.c_str());
    // An X11 desktop is read and driven on the X display, so the window must
    // live there too; under Wayland that is XWayland.
    if (opening.desktop->Name() == "X11" && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "xcb");
    }

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vellumar10"));
    QApplication::setApplicationVersion(QStringLiteral(VELLUMAR_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("vellumar10"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/vellumar10.svg")));

    vellumar::TForm1 form(*opening.desktop, vellumar::SystemTimerService());
    const vellumar::CloseOnSignal close_on_signal(form);
    vellumar::CloseWhenDestroyed close_when_destroyed(form);
    form.show();
    return QApplication::exec();
}
