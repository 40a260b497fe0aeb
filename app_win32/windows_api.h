#pragma once

// The Windows API for the window code, after every header of ours (see
// platform/win32/windows_api.h), with the common controls and dialogs.
#include "platform/win32/windows_api.h"

#include <commctrl.h>
#include <commdlg.h>
