#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/working_folder.h"

namespace vellumar::testing {

// portal_stand_in.py owning the desktop portal's name on the test's bus, with
// its log of what it was asked in a folder of its own.
class PortalStandIn {
public:
    // Starts it with these options (see the script) and waits until it owns
    // the name.
    explicit PortalStandIn(const std::vector<std::string>& options = {});

    std::vector<std::string> Log() const;
    // Whether a line of the log reads so.
    bool Logged(const std::string& line) const;
    std::string LogText() const;

private:
    TemporaryFolder folder_{"vellumar-portal-"};
    std::filesystem::path log_ = folder_.Path() / "portal.log";
    ChildProcess process_;
};

}  // namespace vellumar::testing
