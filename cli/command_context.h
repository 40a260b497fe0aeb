#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "cli/wake_up.h"
#include "platform/desktop.h"
#include "platform/desktop_factory.h"
#include "platform/replay_lock.h"
#include "timer/timer_service.h"

namespace vellumar::cli {

// What a command works with: the program's streams and the desktop, timers
// and stop signals, handed in so tests can run a command in memory.
struct CommandContext {
    std::ostream& out;
    std::ostream& err;
    // Only then is there a progress line on err.
    bool err_is_terminal = false;
    std::function<DesktopOpening(std::string_view requested)> open_desktop;
    // The names open_desktop knows.
    std::function<std::vector<std::string>()> desktop_names;
    TimerService& timers;
    // Fed by the stop signals; the command adds the timer thread's news.
    WakeUp& wake_up;
    // Called first by the commands that run until stopped, before any thread
    // starts: from then on the stop signals reach wake_up instead of ending
    // the program.
    std::function<void()> listen_for_stop_signals;
    // Stops the program until it is continued (a signal that stops it for a
    // while came, and what the command holds has been let go).
    std::function<void()> stop_until_continued;
    // The lock a replay on this desktop takes; none when empty or nothing.
    std::function<std::unique_ptr<ReplayLock>(Desktop& desktop)> replay_lock;
    // How often the progress line is redrawn while it is shown.
    std::chrono::milliseconds redraw_period{200};
    // From the command line, filled in by RunProgram.
    GlobalOptions global{};
};

// Prints the sentence as the one line of a failure; returns the failure's
// exit status.
int Fail(CommandContext& context, std::string_view sentence);

// Prints the one line of a wrong command line, for the command (empty for
// none), with where to find the right one; returns the usage exit status.
int FailUsage(CommandContext& context, std::string_view command, std::string_view message);

// Opens the desktop asked for with --desktop, or the one of the session, and
// with --verbose says which and why. Nothing, after printing why, when none
// opens.
std::unique_ptr<Desktop> OpenNeededDesktop(CommandContext& context);

// For figures that only add to a result (info's and plot's primary monitor):
// the desktop asked for with --desktop, else nothing, and no desktop is
// opened at all, so that a desktop that does not answer (a stopped X server)
// holds up nothing that works without it (docs/behaviour.md, "info and plot
// open a desktop only when asked"). A desktop asked for that does not open
// is a failure: failed is set after printing why.
std::unique_ptr<Desktop> OpenAskedDesktop(CommandContext& context, bool& failed);

}  // namespace vellumar::cli
