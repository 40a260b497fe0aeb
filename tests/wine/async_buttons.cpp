// What every Windows program sees of the mouse buttons (GetAsyncKeyState),
// for the tests under Wine, where injected presses stay in Wine and no X
// client sees them.
//   async_buttons watch    prints "LEFT RIGHT" (1 down, 0 up) now and at
//                          every change, until ended; shows a window of
//                          200 x 150 pixels at the bottom right of the
//                          screen, over which a press made through X reaches
//                          Wine, as a person's would
//   async_buttons release  releases both buttons, for a test's clean-up
#include <cstdio>
#include <cstring>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

int Buttons() {
    return (::GetAsyncKeyState(VK_LBUTTON) < 0 ? 1 : 0) | (::GetAsyncKeyState(VK_RBUTTON) < 0 ? 2 : 0);
}

int Watch() {
    constexpr int kWidth = 200;
    constexpr int kHeight = 150;
    ::CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"async buttons", WS_POPUP | WS_VISIBLE | SS_BLACKRECT,
                      ::GetSystemMetrics(SM_CXSCREEN) - kWidth, ::GetSystemMetrics(SM_CYSCREEN) - kHeight,
                      kWidth, kHeight, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    int shown = -1;
    for (;;) {
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
        const int now = Buttons();
        if (now != shown) {
            std::printf("%d %d\n", now & 1, now >> 1);
            std::fflush(stdout);
            shown = now;
        }
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

int Release() {
    INPUT releases[2]{};
    releases[0].type = releases[1].type = INPUT_MOUSE;
    releases[0].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    releases[1].mi.dwFlags = MOUSEEVENTF_RIGHTUP;
    return ::SendInput(2, releases, sizeof(INPUT)) == 2 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "watch") == 0) return Watch();
    if (argc == 2 && std::strcmp(argv[1], "release") == 0) return Release();
    std::fprintf(stderr, "usage: async_buttons watch|release\n");
    return 2;
}
