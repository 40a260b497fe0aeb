#pragma once

// windows.h as every Windows file here takes it. Include it after every header
// of ours: windows.h's macros (its functions' names, mapped to their W or A
// forms) would rewrite names in them.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
