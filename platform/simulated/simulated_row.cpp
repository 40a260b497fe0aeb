#include "platform/desktop_row.h"
#include "platform/simulated/simulated_desktop.h"

namespace vellumar {

namespace {

// Never: the simulated desktop is opened only by name.
std::optional<std::string> CalledFor() { return std::nullopt; }

std::string Place() { return ""; }

std::unique_ptr<Desktop> Open(std::string&) { return std::make_unique<SimulatedDesktop>(); }

}  // namespace

extern const DesktopHooks kSimulatedHooks;
const DesktopHooks kSimulatedHooks{.called_for = CalledFor, .place = Place, .open = Open};

}  // namespace vellumar
