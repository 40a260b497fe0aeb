#pragma once

#include <string>
#include <vector>

namespace vellumar {

// The window program's command line: --desktop NAME (or --desktop=NAME),
// --verbose, --help and --version. It takes nothing else; Qt is given no
// arguments of its own (QT_QPA_PLATFORM and the like still reach it).
struct WindowOptions {
    std::string desktop;
    bool verbose = false;
    // Printed on standard output instead of opening the window (--help,
    // --version).
    std::string answer;
    // What is wrong with the command line, one line without the program's name.
    std::string error;
};

WindowOptions ParseWindowOptions(const std::vector<std::string>& arguments);

}  // namespace vellumar
