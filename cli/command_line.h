#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/interval_limits.h"

namespace vellumar::cli {

struct GlobalOptions {
    // Passed to OpenDesktop; empty chooses the backend that fits the session.
    std::string desktop;
    bool verbose = false;
};

struct RecordOptions {
    std::string name;
    int interval_ms = kDefaultIntervalMs;
    // Nothing: until Esc or a signal.
    std::optional<double> duration_seconds;
    // How long to wait before the first sample.
    double delay_seconds = 0;
    // An existing pair of the name is replaced only when asked (--overwrite, -f).
    bool overwrite = false;
};

struct ReplayOptions {
    std::string name;
    int interval_ms = kDefaultIntervalMs;
    std::uint32_t from = 0;
    std::int32_t offset_x = 0;
    std::int32_t offset_y = 0;
    // 0 repeats until stopped (--loop).
    std::uint32_t passes = 1;
};

struct InfoOptions {
    std::string name;
    int interval_ms = kDefaultIntervalMs;
    bool json = false;
};

struct PlotOptions {
    std::string name;
    std::string output;
    int interval_ms = kDefaultIntervalMs;
};

// Text that answers the command line by itself (--help, --version): printed
// on standard output, and the program ends with success.
struct TextAnswer {
    std::string text;
};

// What is wrong with the command line: one line without the program's name in
// front, and the command it concerns, empty when none is known.
struct UsageError {
    std::string message;
    std::string command;
};

using Action = std::variant<TextAnswer, UsageError, RecordOptions, ReplayOptions, InfoOptions, PlotOptions>;

struct Invocation {
    GlobalOptions global;
    Action action;
};

// Reads the arguments after the program's name: global options (before or
// after the command), one command, its options and its NAME. Options take
// their value as the next argument or after "=" (--interval=20); "--" ends
// the options.
Invocation ParseCommandLine(const std::vector<std::string>& arguments);

}  // namespace vellumar::cli
