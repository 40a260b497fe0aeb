#pragma once

#include "cli/command_context.h"
#include "cli/command_line.h"

namespace vellumar::cli {

// Each command runs to its end and returns the program's exit status, having
// printed its result on out and at most its one line of failure on err.
int RunRecord(CommandContext& context, const RecordOptions& options);
int RunReplay(CommandContext& context, const ReplayOptions& options);
int RunInfo(CommandContext& context, const InfoOptions& options);
int RunPlot(CommandContext& context, const PlotOptions& options);

}  // namespace vellumar::cli
