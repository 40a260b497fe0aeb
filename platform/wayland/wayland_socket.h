#pragma once

#include <optional>
#include <string>

namespace vellumar {

// What WAYLAND_DISPLAY leads to where it is not a compositor's socket, told
// before any connection is tried: a person reads what the path is (missing,
// a plain file), and libwayland is not left to print lines of its own (about
// XDG_RUNTIME_DIR) before ours. Nothing where it is a socket. The first check
// of the desktops that open on one (their rows' hooks).
std::optional<std::string> WaylandSocketProblem();

}  // namespace vellumar
