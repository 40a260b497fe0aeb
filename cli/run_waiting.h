#pragma once

#include <functional>
#include <string>

#include "cli/command_context.h"
#include "cli/wake_up.h"

namespace vellumar::cli {

// Blocks until the run finishes or a signal that ends the program comes. With
// a progress text, shows it on the terminal and redraws it every redraw
// period in between, ending the line before it returns; without one, sleeps
// until then. A signal that stops the program for a while calls
// pause_and_resume, which lets go of what the run holds, stops the program
// and takes the run up again once continued; then the wait goes on.
WakeUp::Reason WaitForTheEnd(CommandContext& context, const std::function<std::string()>& progress_text,
                             const std::function<void()>& pause_and_resume);

}  // namespace vellumar::cli
