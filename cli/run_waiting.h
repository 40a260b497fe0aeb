#pragma once

#include <functional>
#include <string>

#include "cli/command_context.h"
#include "cli/wake_up.h"

namespace vellumar::cli {

// Blocks until the run finishes or a stop signal comes. With a progress text,
// shows it on the terminal and redraws it every redraw period in between,
// ending the line before it returns; without one, sleeps until then.
WakeUp::Reason WaitForTheEnd(CommandContext& context, const std::function<std::string()>& progress_text);

}  // namespace vellumar::cli
