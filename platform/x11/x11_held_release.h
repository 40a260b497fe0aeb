#pragma once

#include <span>
#include <string>

namespace vellumar {

// Releases physical buttons through a connection of its own to the X display
// at address: a press made through XTest belongs to the server, so any client
// may release it, and the release of a button that is up is dropped. False
// when the display does not open.
bool ReleaseX11Buttons(const std::string& address, std::span<const unsigned char> buttons);

}  // namespace vellumar
