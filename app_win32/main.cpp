#include <exception>
#include <memory>

#include "app_win32/main_window.h"
#include "app_win32/wide_text.h"
#include "platform/held_buttons_guardian.h"
#include "platform/replay_lock.h"
#include "platform/win32/win32_desktop.h"
#include "timer/timer_service.h"

#include "app_win32/windows_api.h"

// Tab, Enter and the mnemonics (Alt with the underlined letter) are the
// dialog keys: IsDialogMessage gives them to the window's controls.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
    INITCOMMONCONTROLSEX controls{sizeof controls,
                                  ICC_BAR_CLASSES | ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);
    vellumar::StartHeldButtonsGuardian(vellumar::BuiltHeldButtonsReleasers());
    vellumar::Win32Desktop desktop;
    const std::unique_ptr<vellumar::ReplayLock> replay_lock =
        vellumar::OpenSessionReplayLock("the Vellumar10 window");
    try {
        vellumar::TForm1 form(instance, desktop, vellumar::SystemTimerService(), replay_lock.get());
        ::ShowWindow(form.Handle(), show);
        MSG message;
        while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
            if (!::IsDialogMessageW(form.Handle(), &message)) {
                ::TranslateMessage(&message);
                ::DispatchMessageW(&message);
            }
        }
        return static_cast<int>(message.wParam);
    } catch (const std::exception& error) {
        ::MessageBoxW(nullptr, vellumar::Widen(error.what()).c_str(), L"Vellumar10", MB_OK | MB_ICONERROR);
        return 1;
    }
}
