#pragma once

// windows.h as every Windows file here takes it. Include it after every header
// of ours: windows.h's macros (mmsystem.h's TIMERR_* among them, named like
// constants of the timer) would rewrite names in them. Nothing after it names
// those constants.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
