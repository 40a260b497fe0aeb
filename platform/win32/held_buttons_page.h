#pragma once

#include <cstdint>

#include "platform/held_buttons_message.h"
// After every header of ours.
#include "platform/win32/windows_api.h"

namespace vellumar {

// The guardian of the Windows programs is a program of its own beside them,
// started with this argument, then the handle of the program's process and
// that of the page below, both in decimal.
inline constexpr wchar_t kGuardianFileName[] = L"vellumar10-guard.exe";
inline constexpr wchar_t kGuardianArgument[] = L"--held-buttons-of";

// What the program's injections hold, in memory the program shares with its
// guardian alone (an unnamed mapping, whose handle only the guardian is
// given). The guardian reads it once the program's process has ended, so
// nothing reads it while it is written; news goes into the slot that is not
// current and only then is made current, so a program killed in the middle of
// a write leaves the news before it whole. Windows has one desktop, so the
// last news is all the guardian needs.
struct HeldButtonsPage {
    struct Slot {
        std::uint32_t size;
        char message[kLongestHeldButtonsMessage];
    };
    volatile LONG current;
    Slot slots[2];
};

}  // namespace vellumar
