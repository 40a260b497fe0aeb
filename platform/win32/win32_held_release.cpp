#include "platform/win32/win32_held_release.h"

#include <vector>

// After every header of ours.
#include "platform/win32/windows_api.h"

namespace vellumar {

bool ReleaseWin32Buttons(const std::string&, std::span<const unsigned char> buttons) {
    std::vector<INPUT> releases;
    for (const unsigned char button : buttons) {
        INPUT input{};
        input.type = INPUT_MOUSE;
        if (button == VK_LBUTTON) input.mi.dwFlags = MOUSEEVENTF_LEFTUP;
        if (button == VK_RBUTTON) input.mi.dwFlags = MOUSEEVENTF_RIGHTUP;
        if (input.mi.dwFlags != 0) releases.push_back(input);
    }
    if (releases.empty()) return true;
    return ::SendInput(static_cast<UINT>(releases.size()), releases.data(), sizeof(INPUT)) == releases.size();
}

}  // namespace vellumar
