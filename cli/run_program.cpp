#include "cli/run_program.h"

#include <algorithm>
#include <type_traits>

#include "cli/commands.h"
#include "engine/exit_status.h"
#include "cli/help_texts.h"
#include "trace/message_text.h"

namespace vellumar::cli {

namespace {

int ReportUsageError(CommandContext& context, const UsageError& error) {
    return FailUsage(context, error.command, error.message);
}

// Joins with commas and a final "or": "a", "a or b", "a, b or c". An empty list gives an empty
// text.
std::string NameList(const std::vector<std::string>& names) {
    std::string list;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) list += i + 1 == names.size() ? " or " : ", ";
        list += names[i];
    }
    return list;
}

}  // namespace

int RunProgram(const std::vector<std::string>& arguments, CommandContext& context) {
    Invocation invocation = ParseCommandLine(arguments);
    context.global = invocation.global;
    if (!context.global.desktop.empty()) {
        const std::vector<std::string> names = context.desktop_names();
        if (std::find(names.begin(), names.end(), context.global.desktop) == names.end()) {
            return ReportUsageError(context,
                                    {"there is no desktop " + QuotedForMessage(context.global.desktop) +
                                         "; this build knows " + NameList(names),
                                     ""});
        }
    }
    // The visitor is compiled once for each type the action can hold, and each copy keeps only its
    // own branch. The last branch takes whatever is not named above it, so a new kind of action
    // needs a branch of its own before it, or it is handed to RunPlot.
    return std::visit(
        [&](const auto& action) -> int {
            using Kind = std::decay_t<decltype(action)>;
            if constexpr (std::is_same_v<Kind, TextAnswer>) {
                context.out << action.text;
                return kExitSuccess;
            } else if constexpr (std::is_same_v<Kind, UsageError>) {
                return ReportUsageError(context, action);
            } else if constexpr (std::is_same_v<Kind, RecordOptions>) {
                return RunRecord(context, action);
            } else if constexpr (std::is_same_v<Kind, ReplayOptions>) {
                return RunReplay(context, action);
            } else if constexpr (std::is_same_v<Kind, InfoOptions>) {
                return RunInfo(context, action);
            } else {
                return RunPlot(context, action);
            }
        },
        invocation.action);
}

}  // namespace vellumar::cli
