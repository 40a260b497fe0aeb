#include "tests/gnome/portal_stand_in_process.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <stdexcept>

namespace vellumar::testing {

namespace {

using namespace std::chrono_literals;

std::vector<std::string> CommandLine(const std::filesystem::path& log,
                                     const std::vector<std::string>& options) {
    // Debian's interpreter, which has python3-dbus and python3-gi.
    std::vector<std::string> line{"/usr/bin/python3", PORTAL_STAND_IN, "--log", log.string()};
    line.insert(line.end(), options.begin(), options.end());
    return line;
}

}  // namespace

// The command line needs the log's path, so log_, and folder_ before it, must stay declared ahead
// of process_. Destruction runs the other way: process_ goes before the folder.
PortalStandIn::PortalStandIn(const std::vector<std::string>& options) : process_(CommandLine(log_, options)) {
    if (!process_.AwaitLine([](const std::string& line) { return line == "ready"; }, 10s)) {
        throw std::runtime_error("the stand-in portal did not come up within ten seconds");
    }
}

std::vector<std::string> PortalStandIn::Log() const {
    std::vector<std::string> lines;
    std::ifstream file(log_);
    // A file that cannot be opened gives an empty list, not an error.
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
}

bool PortalStandIn::Logged(const std::string& line) const {
    const std::vector<std::string> lines = Log();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::string PortalStandIn::LogText() const {
    std::string text;
    for (const std::string& line : Log()) text += "\n  " + line;
    return text;
}

}  // namespace vellumar::testing
