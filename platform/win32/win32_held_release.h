#pragma once

#include <span>
#include <string>

namespace vellumar {

// Releases the buttons given as their virtual keys (VK_LBUTTON, VK_RBUTTON)
// through SendInput: what SendInput pressed is the desktop's, so any program
// may release it, and the release of a button that is up does nothing. The
// address is empty: a program's input reaches the one desktop it runs on.
// False when Windows took no release (a locked desktop).
bool ReleaseWin32Buttons(const std::string& address, std::span<const unsigned char> buttons);

}  // namespace vellumar
