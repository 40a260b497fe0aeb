#pragma once

// It brings in windows.h, so it comes after every other header of ours.
#include "app_win32/windows_api.h"

namespace vellumar {

// Creates the tool tip window, owned by window, that shows the layout's hints
// over the window's controls. Throws std::runtime_error when the system
// refuses it.
void CreateHintTips(HWND window, HINSTANCE instance);

}  // namespace vellumar
