#pragma once

#include <memory>
#include <string>

#include "platform/desktop.h"

namespace vellumar {

// Connects to the Wayland compositor named by WAYLAND_DISPLAY and checks that
// it can replay: it must offer virtual pointers (zwlr_virtual_pointer_manager_v1)
// and the outputs' logical geometry (zxdg_output_manager_v1). On failure
// returns nullptr and puts into why_not one sentence a person can act on.
std::unique_ptr<Desktop> OpenWlrootsDesktop(std::string& why_not);

}  // namespace vellumar
