#include "cli/command_line.h"

#include <charconv>
#include <cmath>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>

#include "cli/help_texts.h"
#include "trace/message_text.h"
#include "trace/trace_file_pair.h"

namespace vellumar::cli {

namespace {

enum class Command { Record, Replay, Info, Plot };

struct OptionSpec {
    std::string_view name;
    bool takes_value;
    // A second spelling ("-o" for "--output"), or empty.
    std::string_view short_name = {};
};

// ScanArguments has a branch for each of these names. A global option added here without one would
// end up among the command's options.
constexpr OptionSpec kGlobalSpecs[] = {
    {"--desktop", true}, {"--verbose", false}, {"--help", false, "-h"}, {"--version", false}};
// RecordFrom and its siblings pass over names they do not handle, so an option added to a table
// also needs a line in the matching function, or it is accepted without effect.
constexpr OptionSpec kRecordSpecs[] = {
    {"--interval", true}, {"--duration", true}, {"--delay", true}, {"--overwrite", false, "-f"}};
constexpr OptionSpec kReplaySpecs[] = {
    {"--interval", true}, {"--from", true}, {"--offset", true}, {"--repeat", true}, {"--loop", false}};
constexpr OptionSpec kInfoSpecs[] = {{"--interval", true}, {"--json", false}};
constexpr OptionSpec kPlotSpecs[] = {{"--output", true, "-o"}, {"--interval", true}};

struct CommandEntry {
    std::string_view name;
    Command command;
    std::span<const OptionSpec> specs;
    std::string (*help)();
};

// A new command needs an entry here, a case in ActionFrom, and its name in the two refusals and
// the program help that list the commands by hand.
const CommandEntry kCommands[] = {
    {"record", Command::Record, kRecordSpecs, RecordHelp},
    {"replay", Command::Replay, kReplaySpecs, ReplayHelp},
    {"info", Command::Info, kInfoSpecs, InfoHelp},
    {"plot", Command::Plot, kPlotSpecs, PlotHelp},
};

const CommandEntry* FindCommand(std::string_view name) {
    for (const CommandEntry& entry : kCommands) {
        if (entry.name == name) return &entry;
    }
    return nullptr;
}

// Returns the spec itself, so that callers go on with its long name whichever spelling was typed:
// "-f" is handled as "--overwrite" from here on.
const OptionSpec* FindSpec(std::span<const OptionSpec> specs, std::string_view name) {
    for (const OptionSpec& spec : specs) {
        if (spec.name == name || (!spec.short_name.empty() && spec.short_name == name)) return &spec;
    }
    return nullptr;
}

// Thrown inside the parser only, and turned into a UsageError at its edge.
struct Refusal {
    std::string message;
};

struct GivenOption {
    // Views the name in a spec table, which lives as long as the program, and not the argument it
    // was typed in.
    std::string_view name;
    std::string value;
};

// What the arguments say before the command's own options are understood.
struct Scan {
    GlobalOptions global;
    const CommandEntry* command = nullptr;
    bool help = false;
    bool version = false;
    std::vector<GivenOption> options;
    std::vector<std::string> operands;
};

// Fills scan as far as the arguments go, so a refusal still knows the command.
void ScanArguments(const std::vector<std::string>& arguments, Scan& scan) {
    bool options_ended = false;
    bool help_command = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Operands are whatever follows "--", an empty argument, a lone "-", and anything without
        // a leading dash. The first of them is the command, the later ones are names.
        if (options_ended || argument.empty() || argument[0] != '-' || argument == "-") {
            if (scan.command == nullptr) {
                // The word "help" counts once and only before a command: "help replay" shows the
                // help of replay, "help help" is an unknown command, and in "record help" it is
                // the recording's name.
                if (argument == "help" && !help_command) {
                    help_command = true;
                    scan.help = true;
                    continue;
                }
                scan.command = FindCommand(argument);
                if (scan.command == nullptr) {
                    throw Refusal{"unknown command " + QuotedForMessage(argument) +
                                  "; the commands are record, replay, info and plot"};
                }
                continue;
            }
            scan.operands.push_back(argument);
            continue;
        }
        if (argument == "--") {
            options_ended = true;
            continue;
        }
        const std::size_t equals = argument.find('=');
        // Without "=", equals is npos and the whole argument is the name. "--interval=20" splits
        // at 10 into "--interval" and "20".
        const std::string name = argument.substr(0, equals);
        const OptionSpec* spec = FindSpec(kGlobalSpecs, name);
        // A command's options are known only once the command has been read, so "--interval 20
        // record walk" is refused while "record --interval 20 walk" is accepted.
        if (spec == nullptr && scan.command != nullptr) spec = FindSpec(scan.command->specs, name);
        if (spec == nullptr) {
            throw Refusal{"unknown option " + QuotedForMessage(name)};
        }
        std::string value;
        if (!spec->takes_value) {
            if (equals != std::string::npos) throw Refusal{std::string(spec->name) + " takes no value"};
        } else if (equals != std::string::npos) {
            value = argument.substr(equals + 1);
        } else if (i + 1 < arguments.size()) {
            // The next argument is taken whatever it begins with, which lets "--offset -100,40"
            // work. Advancing i keeps the loop from reading the value again as an argument.
            value = arguments[++i];
        } else {
            throw Refusal{std::string(spec->name) + " needs a value"};
        }
        if (spec->name == "--desktop") {
            if (value.empty()) throw Refusal{"--desktop needs a name"};
            scan.global.desktop = value;
        } else if (spec->name == "--verbose") {
            scan.global.verbose = true;
        } else if (spec->name == "--help") {
            scan.help = true;
        } else if (spec->name == "--version") {
            scan.version = true;
        } else {
            scan.options.push_back({spec->name, value});
        }
    }
}

// Accepts text that is a number from end to end. std::from_chars skips no spaces and takes no plus
// sign, reports values too large for the type, and takes a minus only for signed types. "20ms"
// fails because parsing stops before the end, and "-1" fails for an unsigned value.
template <typename Integer>
bool ParseWhole(std::string_view text, Integer& value) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end && !text.empty();
}

int ParseInterval(const std::string& text) {
    int value = 0;
    if (!ParseWhole(text, value) || value < kMinIntervalMs || value > kMaxIntervalMs) {
        throw Refusal{"--interval takes a whole number of milliseconds from " +
                      std::to_string(kMinIntervalMs) + " to " + std::to_string(kMaxIntervalMs) + ", not " +
                      QuotedForMessage(text)};
    }
    return value;
}

bool ParseSeconds(const std::string& text, double& value) {
    const char* end = text.data() + text.size();
    // The fixed format leaves exponents unread, so "1e3" stops at the "e" and is refused.
    // std::from_chars does read "inf" and "nan", which the isfinite test turns away.
    const auto [stop, error] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    return error == std::errc() && stop == end && !text.empty() && std::isfinite(value);
}

double ParseDuration(const std::string& text) {
    double value = 0;
    if (!ParseSeconds(text, value) || value <= 0) {
        throw Refusal{"--duration takes a number of seconds above 0, such as 30 or 2.5, not " +
                      QuotedForMessage(text)};
    }
    return value;
}

// A day at most: a longer wait is a typing mistake rather than a plan.
constexpr double kMaxDelaySeconds = 86400;

double ParseDelay(const std::string& text) {
    double value = 0;
    if (!ParseSeconds(text, value) || value < 0 || value > kMaxDelaySeconds) {
        throw Refusal{"--delay takes a number of seconds from 0 to 86400, such as 3 or 0.5, not " +
                      QuotedForMessage(text)};
    }
    return value;
}

// A sample no recording can hold is a wrong command line, whatever its size;
// one beyond the recording named is found once it is read (exit 1).
std::uint32_t ParseFrom(const std::string& text) {
    std::uint32_t value = 0;
    if (!ParseWhole(text, value) || value >= kMaxStepCount) {
        throw Refusal{"--from takes a sample number from 0 to " + std::to_string(kMaxStepCount - 1) +
                      " (the last a recording can hold), not " + QuotedForMessage(text)};
    }
    return value;
}

std::uint32_t ParseRepeat(const std::string& text) {
    std::uint32_t value = 0;
    if (!ParseWhole(text, value) || value == 0) {
        throw Refusal{"--repeat takes how many times to play, 1 or more, not " + QuotedForMessage(text)};
    }
    return value;
}

std::pair<std::int32_t, std::int32_t> ParseOffset(const std::string& text) {
    const std::size_t comma = text.find(',');
    std::int32_t x = 0;
    std::int32_t y = 0;
    // "-100,40" splits at the first comma into -100 and 40. In "1,2,3" the second part is "2,3",
    // which is not a whole number, so it is refused.
    if (comma == std::string::npos || !ParseWhole(std::string_view(text).substr(0, comma), x) ||
        !ParseWhole(std::string_view(text).substr(comma + 1), y)) {
        throw Refusal{"--offset takes two whole numbers of pixels as X,Y, such as -100,40, not " +
                      QuotedForMessage(text)};
    }
    return {x, y};
}

// The refusal is printed after the command's name, so it does not name it again.
std::string TheName(const Scan& scan) {
    if (scan.operands.empty()) throw Refusal{"the NAME of a recording is missing"};
    if (scan.operands.size() > 1) {
        throw Refusal{"one NAME only, but " + QuotedForMessage(scan.operands[1]) + " follows " +
                      QuotedForMessage(scan.operands[0])};
    }
    if (scan.operands[0].empty()) throw Refusal{"the NAME is empty"};
    return scan.operands[0];
}

RecordOptions RecordFrom(const Scan& scan) {
    RecordOptions options;
    options.name = TheName(scan);
    // Options are applied in the order given, so the last one wins when an option is repeated.
    for (const GivenOption& option : scan.options) {
        if (option.name == "--interval") options.interval_ms = ParseInterval(option.value);
        if (option.name == "--duration") options.duration_seconds = ParseDuration(option.value);
        if (option.name == "--delay") options.delay_seconds = ParseDelay(option.value);
        if (option.name == "--overwrite") options.overwrite = true;
    }
    // Checked after the loop because --interval may follow --duration. The quotient is the number
    // of samples: 2.5 seconds at 20 ms is 2.5 * 1000 / 20 = 125. It is computed as a double, so a
    // huge duration cannot overflow an integer before the comparison.
    if (options.duration_seconds &&
        *options.duration_seconds * 1000.0 / options.interval_ms > static_cast<double>(kMaxStepCount)) {
        throw Refusal{"--duration is longer than a recording can be: " + std::to_string(kMaxStepCount) +
                      " samples"};
    }
    return options;
}

ReplayOptions ReplayFrom(const Scan& scan) {
    ReplayOptions options;
    options.name = TheName(scan);
    // Whether --repeat was given is kept apart from passes, since passes is 1 by default and
    // "--repeat 1 --loop" has to be refused too.
    bool repeat = false;
    bool loop = false;
    for (const GivenOption& option : scan.options) {
        if (option.name == "--interval") options.interval_ms = ParseInterval(option.value);
        if (option.name == "--from") options.from = ParseFrom(option.value);
        if (option.name == "--offset")
            std::tie(options.offset_x, options.offset_y) = ParseOffset(option.value);
        if (option.name == "--repeat") {
            options.passes = ParseRepeat(option.value);
            repeat = true;
        }
        if (option.name == "--loop") loop = true;
    }
    if (repeat && loop) throw Refusal{"--repeat and --loop cannot be used together"};
    // ParseRepeat refuses 0, so 0 passes can only come from --loop.
    if (loop) options.passes = 0;
    return options;
}

InfoOptions InfoFrom(const Scan& scan) {
    InfoOptions options;
    options.name = TheName(scan);
    for (const GivenOption& option : scan.options) {
        if (option.name == "--interval") options.interval_ms = ParseInterval(option.value);
        if (option.name == "--json") options.json = true;
    }
    return options;
}

PlotOptions PlotFrom(const Scan& scan) {
    PlotOptions options;
    options.name = TheName(scan);
    for (const GivenOption& option : scan.options) {
        if (option.name == "--interval") options.interval_ms = ParseInterval(option.value);
        if (option.name == "--output") options.output = option.value;
    }
    // Covers both a missing option and an empty value, as in "--output=".
    if (options.output.empty()) throw Refusal{"plot needs the picture to write: -o FILE.svg"};
    return options;
}

// Help comes before version, and both come before the checks for a command and a NAME, so "record
// --help" works without a name. An unknown option is refused even beside --help, because the scan
// throws before this is reached.
Action ActionFrom(const Scan& scan) {
    if (scan.help) return TextAnswer{scan.command != nullptr ? scan.command->help() : ProgramHelp()};
    if (scan.version) return TextAnswer{VersionText()};
    if (scan.command == nullptr) {
        throw Refusal{"no command given; the commands are record, replay, info and plot"};
    }
    switch (scan.command->command) {
        case Command::Record: return RecordFrom(scan);
        case Command::Replay: return ReplayFrom(scan);
        case Command::Info: return InfoFrom(scan);
        case Command::Plot: return PlotFrom(scan);
    }
    // Reached only if the command is none of the enumerators.
    throw Refusal{"unknown command"};
}

}  // namespace

Invocation ParseCommandLine(const std::vector<std::string>& arguments) {
    Invocation invocation;
    // Lives outside the try block so that the handler can still name the command found before the
    // refusal.
    Scan scan;
    try {
        ScanArguments(arguments, scan);
        invocation.action = ActionFrom(scan);
    } catch (const Refusal& refusal) {
        invocation.action = UsageError{
            refusal.message, scan.command != nullptr ? std::string(scan.command->name) : std::string()};
    }
    // Copied after a refusal as well, so a --verbose or --desktop read before the error is kept in
    // the result.
    invocation.global = scan.global;
    return invocation;
}

}  // namespace vellumar::cli
