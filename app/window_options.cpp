/*
 * Reads the window program's arguments in one pass from left to right and ends at the first error.
 * Problems are returned as text, so printing and the exit code stay with the caller.
 */
#include "app/window_options.h"

#include <string_view>

#include "cli/help_texts.h"
#include "trace/message_text.h"

namespace vellumar {

WindowOptions ParseWindowOptions(const std::vector<std::string>& arguments) {
    WindowOptions options;
    for (std::size_t i = 0; i < arguments.size() && options.error.empty(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument == "--verbose") {
            options.verbose = true;
        } else if (argument == "--help" || argument == "-h") {
            // The first of --help and --version gives the answer; later arguments are still
            // checked.
            if (options.answer.empty()) options.answer = cli::WindowHelp();
        } else if (argument == "--version") {
            if (options.answer.empty()) options.answer = cli::WindowVersionText();
        } else if (argument == "--desktop" || argument.starts_with("--desktop=")) {
            if (argument == "--desktop" && i + 1 < arguments.size()) {
                // The increment consumes the name, so the loop does not read it again as an
                // argument of its own.
                options.desktop = arguments[++i];
            } else if (argument != "--desktop") {
                options.desktop = std::string(argument.substr(std::string_view("--desktop=").size()));
            }
            if (options.desktop.empty()) options.error = "--desktop needs a name";
        } else if (argument.starts_with("-")) {
            options.error = "unknown option " + QuotedForMessage(std::string(argument));
        } else {
            options.error = "the window takes no NAME or other argument, but " +
                            QuotedForMessage(std::string(argument)) + " was given";
        }
    }
    // An error outranks an answer: "--help --bogus" returns only the complaint about --bogus.
    if (!options.error.empty()) options.answer.clear();
    return options;
}

}  // namespace vellumar
