#pragma once

#include <span>
#include <string>

namespace vellumar::wlroots {

// Releases the buttons a wlroots backend told the held-buttons guardian
// (wayland::GuardianNews) through a virtual pointer of a fresh connection:
// sway keeps a killed pointer's button down in its seat, and another
// pointer's release lets it go. False where the compositor does not open or
// answer.
bool ReleaseWlrootsButtons(const std::string& address, std::span<const unsigned char> buttons);

}  // namespace vellumar::wlroots
