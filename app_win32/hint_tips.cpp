#include "app_win32/hint_tips.h"

#include <stdexcept>
#include <string>

#include "app_win32/wide_text.h"
#include "engine/panel_layout.h"

#include "app_win32/child_windows.h"

namespace vellumar {

namespace {

void AddTool(HWND tips, TOOLINFOW& tool) {
    tool.cbSize = sizeof tool;
    ::SendMessageW(tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

}  // namespace

// Each hint is registered twice: on the control, which sees the pointer while
// it is enabled, and on its rectangle of the window, which sees it while the
// control is disabled and the window gets the control's mouse messages.
void CreateHintTips(HWND window, HINSTANCE instance) {
    HWND tips = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                  WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                                  CW_USEDEFAULT, CW_USEDEFAULT, window, nullptr, instance, nullptr);
    if (tips == nullptr) throw std::runtime_error("Cannot create the hints of the window");
    // Long hints wrap instead of running across the screen.
    ::SendMessageW(tips, TTM_SETMAXTIPWIDTH, 0, 320);
    for (const PartLayout& row : kPanelLayout) {
        if (row.hint == nullptr) continue;
        HWND control = ::GetDlgItem(window, ChildId(row.part));
        std::wstring text = Widen(row.hint);

        TOOLINFOW on_control{};
        on_control.uFlags = TTF_SUBCLASS | TTF_IDISHWND;
        on_control.hwnd = window;
        on_control.uId = reinterpret_cast<UINT_PTR>(control);
        on_control.lpszText = text.data();
        AddTool(tips, on_control);

        TOOLINFOW on_window{};
        on_window.uFlags = TTF_SUBCLASS;
        on_window.hwnd = window;
        on_window.uId = static_cast<UINT_PTR>(ChildId(row.part));
        ::GetWindowRect(control, &on_window.rect);
        ::MapWindowPoints(nullptr, window, reinterpret_cast<::POINT*>(&on_window.rect), 2);
        on_window.lpszText = text.data();
        AddTool(tips, on_window);
    }
}

}  // namespace vellumar
