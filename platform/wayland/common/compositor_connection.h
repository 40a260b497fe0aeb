#pragma once

#include <string>

struct wl_display;

namespace vellumar::wayland {

// Connects to the compositor of WAYLAND_DISPLAY; nullptr with one sentence
// in why_not where there is no Wayland session or no compositor answers
// there.
wl_display* ConnectToSessionCompositor(std::string& why_not);

// Sends the requests made so far and reads the globals, then (asked for on
// the first answer) each output's geometry. Empty once the compositor has
// answered both within five seconds each, else why not in one sentence.
std::string AwaitGlobalsAndOutputs(wl_display* display);

}  // namespace vellumar::wayland
