#include "cli/command_context.h"

#include "engine/exit_status.h"
#include "cli/help_texts.h"

namespace vellumar::cli {

namespace {

DesktopOpening Open(CommandContext& context) {
    DesktopOpening opening = context.open_desktop(context.global.desktop);
    if (context.global.verbose && !opening.explanation.empty()) {
        context.err << kProgramName << ": " << opening.explanation << '\n';
    }
    return opening;
}

}  // namespace

int Fail(CommandContext& context, std::string_view sentence) {
    context.err << kProgramName << ": " << sentence << '\n';
    return kExitFailure;
}

int FailUsage(CommandContext& context, std::string_view command, std::string_view message) {
    const std::string help =
        std::string(kProgramName) + (command.empty() ? "" : " " + std::string(command)) + " --help";
    context.err << kProgramName << ": " << (command.empty() ? "" : std::string(command) + ": ") << message
                << " (see '" << help << "')\n";
    return kExitUsage;
}

std::unique_ptr<Desktop> OpenNeededDesktop(CommandContext& context) {
    DesktopOpening opening = Open(context);
    if (!opening.desktop && !context.global.verbose) Fail(context, opening.explanation);
    return std::move(opening.desktop);
}

std::unique_ptr<Desktop> OpenAskedDesktop(CommandContext& context, bool& failed) {
    failed = false;
    if (context.global.desktop.empty()) return nullptr;
    DesktopOpening opening = Open(context);
    failed = !opening.desktop;
    if (failed && !context.global.verbose) Fail(context, opening.explanation);
    return std::move(opening.desktop);
}

}  // namespace vellumar::cli
