#include <cerrno>
#include <cstring>
#include <iostream>
#include <optional>

#include "engine/exit_status.h"
#include "cli/help_texts.h"
#include "cli/run_program.h"
#include "cli/stop_signal_listener.h"
#include "cli/terminal.h"
#include "platform/held_buttons_guardian.h"
#include "timer/scheduling_report.h"

namespace vellumar::cli {

namespace {

// A result that never reached stdout (a full disk, a closed descriptor) is a
// failure, said in one line on stderr.
int CheckStandardOutput(int status) {
    errno = 0;
    std::cout.flush();
    if (std::cout) return status;
    const int error = errno;
    std::cerr << kProgramName << ": cannot write to standard output"
              << (error != 0 ? std::string(": ") + std::strerror(error) : std::string()) << std::endl;
    return status == kExitSuccess ? kExitFailure : status;
}

}  // namespace

int RunProgramOnThisSystem(const std::vector<std::string>& arguments) {
    WakeUp wake_up;
    // Outlives the command, so a signal during the last writes is still
    // taken by the listener instead of ending the program half-way.
    std::optional<StopSignalListener> listener;
    // --verbose is known once the command line is read, after the context is
    // made; the report asks for it when a timer starts.
    const GlobalOptions* global = nullptr;
    SchedulingReport timers(SystemTimerService(), [&global](const std::string& sentence) {
        if (global != nullptr && global->verbose) std::cerr << kProgramName << ": " << sentence << '\n';
    });
    CommandContext context{
        .out = std::cout,
        .err = std::cerr,
        .err_is_terminal = StandardErrorIsTerminal(),
        .open_desktop = [](std::string_view requested) { return OpenDesktop(requested); },
        .desktop_names = [] { return DesktopBackendNames(); },
        .timers = timers,
        .wake_up = wake_up,
        .listen_for_stop_signals =
            [&] {
                // Forks on POSIX, so before the listener's thread.
                const std::string no_guardian = StartHeldButtonsGuardian(BuiltHeldButtonsReleasers());
                if (!no_guardian.empty() && global != nullptr && global->verbose) {
                    std::cerr << kProgramName << ": " << no_guardian << '\n';
                }
                listener.emplace([&](StopSignal signal) { wake_up.Signal(signal); });
            },
        .stop_until_continued = [] { StopUntilContinued(); },
        .replay_lock = [](Desktop& desktop) { return ReplayLockFor(desktop, std::string(kProgramName)); },
    };
    global = &context.global;
    return CheckStandardOutput(RunProgram(arguments, context));
}

}  // namespace vellumar::cli
