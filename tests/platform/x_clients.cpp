/*
 * Runs command-line X clients through the shell and turns their output into values. The pointer
 * query goes through RunShell too, so both reach whichever server DISPLAY names at the time of the
 * call.
 */
#include "tests/platform/x_clients.h"

#include <cstdio>
#include <sstream>
#include <sys/wait.h>

namespace vellumar::testing {

::testing::AssertionResult RunShell(const std::string& command, std::string* output) {
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return ::testing::AssertionFailure() << "cannot run: " << command;
    }
    std::string text;
    char buffer[256];
    // Reading to the end of file before pclose lets the command finish writing; closing the pipe
    // earlier could end it with SIGPIPE.
    while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) {
        text.append(buffer, got);
    }
    const int status = pclose(pipe);
    // pclose gives a wait status, not an exit code: on Linux an exit with 1 arrives as 256.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return ::testing::AssertionFailure() << "failed (status " << status << "): " << command << "\n"
                                             << text;
    }
    if (output != nullptr) {
        *output = text;
    }
    return ::testing::AssertionSuccess();
}

std::optional<RootPoint> PointerSeenByXdotool() {
    std::string text;
    if (!RunShell("xdotool getmouselocation --shell", &text)) {
        return std::nullopt;
    }
    std::optional<int> x;
    std::optional<int> y;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // "X=512" yields 512; lines with other prefixes are skipped.
        if (line.rfind("X=", 0) == 0) {
            x = std::stoi(line.substr(2));
        } else if (line.rfind("Y=", 0) == 0) {
            y = std::stoi(line.substr(2));
        }
    }
    if (!x || !y) {
        return std::nullopt;
    }
    return RootPoint{*x, *y};
}

}  // namespace vellumar::testing
