#pragma once

#include <span>
#include <string>

namespace vellumar::kde {

// Releases the buttons a kde backend told the held-buttons guardian
// (wayland::GuardianNews) through a fake input of a fresh connection to KWin:
// KWin keeps a killed program's fake-input button down, and another fake
// input's release lets it go. KWin grants the guardian fake input as it does
// the program, whose executable it is. False where KWin does not open,
// answer or grant fake input.
bool ReleaseKdeButtons(const std::string& address, std::span<const unsigned char> buttons);

}  // namespace vellumar::kde
