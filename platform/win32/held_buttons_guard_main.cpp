// vellumar10-guard.exe, the held-buttons guardian of the Windows programs
// (platform/held_buttons_guardian.h): waits for the program's process to end,
// then releases what its injections still hold.
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <optional>
#include <string_view>

#include "platform/held_buttons_guardian.h"
#include "platform/held_buttons_message.h"
// After every header of ours.
#include "platform/win32/held_buttons_page.h"

namespace {

std::optional<HANDLE> HandleArgument(const wchar_t* text) {
    wchar_t* end = nullptr;
    const unsigned long long value = std::wcstoull(text, &end, 10);
    if (end == text || *end != L'\0' || value == 0) return std::nullopt;
    return reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(value));
}

// The news that was current when the program ended, if any was given.
std::optional<vellumar::HeldButtonsNews> LastNews(const vellumar::HeldButtonsPage& page) {
    const LONG current = page.current;
    if (current != 0 && current != 1) return std::nullopt;
    const vellumar::HeldButtonsPage::Slot& slot = page.slots[current];
    if (slot.size > sizeof slot.message) return std::nullopt;
    return vellumar::ReadHeldButtonsMessage({slot.message, slot.size});
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // A fault here ends only the guardian, without a box for the person.
    ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    const std::optional<HANDLE> program =
        __argc == 4 && std::wstring_view(__wargv[1]) == vellumar::kGuardianArgument
            ? HandleArgument(__wargv[2])
            : std::nullopt;
    const std::optional<HANDLE> mapping = program ? HandleArgument(__wargv[3]) : std::nullopt;
    if (!mapping) {
        ::MessageBoxW(nullptr,
                      L"vellumar10-guard.exe is started by Vellumar10.exe and vellumar10-cli.exe, to release "
                      L"the mouse buttons a replay holds if the program is ended before it can. Started by "
                      L"itself it does nothing.",
                      L"Vellumar10", MB_OK | MB_ICONINFORMATION);
        return 2;
    }
    const auto* page = static_cast<const vellumar::HeldButtonsPage*>(
        ::MapViewOfFile(*mapping, FILE_MAP_READ, 0, 0, sizeof(vellumar::HeldButtonsPage)));
    if (page == nullptr) return 1;
    if (::WaitForSingleObject(*program, INFINITE) != WAIT_OBJECT_0) return 1;
    if (const auto news = LastNews(*page)) ReleaseHeldButtons(vellumar::BuiltHeldButtonsReleasers(), *news);
    return 0;
}
