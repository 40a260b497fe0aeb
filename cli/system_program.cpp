#include <iostream>
#include <optional>

#include "cli/run_program.h"
#include "cli/stop_signal_listener.h"
#include "cli/terminal.h"

namespace vellumar::cli {

int RunProgramOnThisSystem(const std::vector<std::string>& arguments) {
    WakeUp wake_up;
    // Outlives the command, so a signal during the last writes is still
    // taken by the listener instead of ending the program half-way.
    std::optional<StopSignalListener> listener;
    CommandContext context{
        .out = std::cout,
        .err = std::cerr,
        .err_is_terminal = StandardErrorIsTerminal(),
        .open_desktop = [](std::string_view requested) { return OpenDesktop(requested); },
        .desktop_names = [] { return DesktopBackendNames(); },
        .timers = SystemTimerService(),
        .wake_up = wake_up,
        .listen_for_stop_signals =
            [&] { listener.emplace([&](StopSignal signal) { wake_up.Signal(signal); }); },
    };
    const int status = RunProgram(arguments, context);
    std::cout.flush();
    return status;
}

}  // namespace vellumar::cli
