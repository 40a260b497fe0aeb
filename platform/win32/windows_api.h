#pragma once

// windows.h as every Windows file here takes it. Include it after every header
// of ours: windows.h defines macros named like the VK_* and MOUSEEVENTF_*
// constants of platform/desktop.h (and mmsystem.h the TIMERR_* ones of the
// timer), which would rewrite them. Nothing after it names those constants.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
