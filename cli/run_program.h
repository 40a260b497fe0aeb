#pragma once

#include <string>
#include <vector>

#include "cli/command_context.h"

namespace vellumar::cli {

// The whole program after its name: reads the command line, runs the command
// and returns the exit status. A wrong command line is told in one line on
// err, with where to find the right one.
int RunProgram(const std::vector<std::string>& arguments, CommandContext& context);

// RunProgram on the real desktop, timers, terminal and signals, with UTF-8
// arguments.
int RunProgramOnThisSystem(const std::vector<std::string>& arguments);

}  // namespace vellumar::cli
