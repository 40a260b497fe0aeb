#include "tests/platform/x11_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>

namespace vellumar {

std::unique_ptr<XvfbServer> X11Test::server_;
std::string X11Test::server_error_;

testing::AssertionResult RunShell(const std::string& command, std::string* output) {
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return testing::AssertionFailure() << "cannot run: " << command;
    }
    std::string text;
    char buffer[256];
    while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) {
        text.append(buffer, got);
    }
    const int status = pclose(pipe);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return testing::AssertionFailure()
               << "failed (status " << status << "): " << command << "\n"
               << text;
    }
    if (output != nullptr) {
        *output = text;
    }
    return testing::AssertionSuccess();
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

void X11Test::StartServer(const std::vector<std::string>& extra_arguments) {
    server_error_.clear();
    try {
        server_ = std::make_unique<XvfbServer>(extra_arguments);
    } catch (const std::exception& e) {
        server_error_ = e.what();
    }
}

void X11Test::SetUp() {
    ASSERT_TRUE(server_ != nullptr) << "no X server for this suite: " << server_error_;
    setenv("DISPLAY", DisplayName().c_str(), 1);
    std::string why_not;
    desktop_ = X11Desktop::Open(DisplayName().c_str(), why_not);
    ASSERT_TRUE(desktop_ != nullptr) << why_not;
}

}  // namespace vellumar
