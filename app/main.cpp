#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/close_on_signal.h"
#include "app/close_when_destroyed.h"
#include "app/main_window.h"
#include "app/qt_platform_choice.h"
#include "app/window_options.h"
#ifdef VELLUMAR_X11_WINDOW_NAME
#include "app/x11_window_name.h"
#endif
#include "engine/exit_status.h"
#include "platform/desktop_factory.h"
#include "platform/held_buttons_guardian.h"
#include "platform/replay_lock.h"
#include "platform/standard_descriptors.h"
#include "timer/scheduling_report.h"
#include "timer/timer_service.h"

int main(int argc, char* argv[]) {
    vellumar::EnsureStandardDescriptorsOpen();
    const vellumar::WindowOptions options =
        vellumar::ParseWindowOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!options.error.empty()) {
        std::fprintf(stderr, "Vellumar10: %s (see 'vellumar10 --help')\n", options.error.c_str());
        return vellumar::kExitUsage;
    }
    if (!options.answer.empty()) {
        std::fputs(options.answer.c_str(), stdout);
        return EXIT_SUCCESS;
    }
    // Forks, so before any thread: the desktop's and Qt's start threads.
    vellumar::StartHeldButtonsGuardian(vellumar::BuiltHeldButtonsReleasers());
    auto opening = vellumar::OpenDesktop(options.desktop);
    if (!opening.desktop) {
        std::fprintf(stderr, "Vellumar10: %s\n", opening.explanation.c_str());
        return EXIT_FAILURE;
    }
    if (options.verbose) std::fprintf(stderr, "Vellumar10: %s\n", opening.explanation.c_str());
    const vellumar::QtPlatformChoice platform =
        vellumar::ChooseQtPlatform(vellumar::ThisDisplayEnvironment(), opening.home);
    if (!platform.refusal.empty()) {
        std::fprintf(stderr, "Vellumar10: %s\n", platform.refusal.c_str());
        return EXIT_FAILURE;
    }
    if (!platform.platform.empty()) qputenv("QT_QPA_PLATFORM", platform.platform.c_str());
    // On X11 every repaint through a shared-memory image first waits for the
    // server to be done with the last one: a round trip and two more thread
    // wake-ups for each label change while recording or replaying. The window
    // is small enough that sending its changed pixels costs less (README,
    // Benchmarks). A value the person set is kept.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
    if (options.verbose && !platform.note.empty())
        std::fprintf(stderr, "Vellumar10: %s\n", platform.note.c_str());

    // Qt is given only the program's name: every argument was the program's own.
    int qt_argc = 1;
    QApplication application(qt_argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vellumar10"));
    // The window's title is its caption (see docs/behaviour.md); the name
    // after it lets a task bar, a window list or xdotool search --name find
    // the program.
    QApplication::setApplicationDisplayName(QStringLiteral("Vellumar10"));
    QApplication::setApplicationVersion(QStringLiteral(VELLUMAR_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("vellumar10"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/vellumar10.svg")));

    const std::unique_ptr<vellumar::ReplayLock> replay_lock =
        vellumar::ReplayLockFor(*opening.desktop, "the Vellumar10 window");
    vellumar::SchedulingReport reporting_timers(
        vellumar::SystemTimerService(),
        [](const std::string& sentence) { std::fprintf(stderr, "Vellumar10: %s\n", sentence.c_str()); });
    vellumar::TimerService& timers = options.verbose ? static_cast<vellumar::TimerService&>(reporting_timers)
                                                     : vellumar::SystemTimerService();
    vellumar::TForm1 form(*opening.desktop, timers, replay_lock.get());
    const vellumar::CloseOnSignal close_on_signal(form);
    vellumar::CloseWhenDestroyed close_when_destroyed(form);
    form.show();
#ifdef VELLUMAR_X11_WINDOW_NAME
    vellumar::KeepX11WindowNameFull(form);
#endif
    return QApplication::exec();
}
