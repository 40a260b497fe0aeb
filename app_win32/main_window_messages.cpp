#include "app_win32/main_window.h"

#include <exception>

#include "app_win32/child_windows.h"

#include "app_win32/windows_api.h"

namespace vellumar {

LRESULT CALLBACK TForm1::WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        auto* form = static_cast<TForm1*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
        form->window_ = window;
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    auto* form = reinterpret_cast<TForm1*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (form == nullptr) return ::DefWindowProcW(window, message, wparam, lparam);
    if (message == WM_NCDESTROY) ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    // An error must not unwind through the system's frames: it ends the
    // handler and reaches the user in the error box, as the toolkit's would.
    try {
        return form->HandleMessage(message, wparam, lparam);
    } catch (const std::exception& error) {
        form->ShowError(error.what());
        return 0;
    }
}

LRESULT TForm1::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_COMMAND:
            if (HIWORD(wparam) == BN_CLICKED && TakesInput(reinterpret_cast<HWND>(lparam)))
                OnCommand(LOWORD(wparam));
            return 0;
        case WM_HSCROLL:
            if (ScrollSlider* slider = SliderWithHandle(reinterpret_cast<HWND>(lparam));
                slider != nullptr && TakesInput(slider->Handle())) {
                slider->Scroll(LOWORD(wparam));
            }
            return 0;
        case WM_GETDLGCODE:
            // Characters typed at the window itself are its own (a z redraws the
            // caption), not mnemonics; Alt with the letter still clicks.
            return DLGC_WANTCHARS;
        case WM_CHAR:
            if (wparam < 0x80 && engine_) engine_->FormKeyPress(static_cast<char>(wparam));
            return 0;
        case WM_LBUTTONDOWN:
            // Clicking the background gives the window itself the focus.
            ::SetFocus(window_);
            return 0;
        case WM_ACTIVATE: OnActivate(LOWORD(wparam) != WA_INACTIVE); return 0;
        case kRunPostedMessage: posted_.RunAll(); return 0;
        case WM_DESTROY: OnDestroy(); return 0;
        default: return ::DefWindowProcW(window_, message, wparam, lparam);
    }
}

ScrollSlider* TForm1::SliderWithHandle(HWND bar) const {
    for (const auto& slider : sliders_) {
        if (slider != nullptr && slider->Handle() == bar) return slider.get();
    }
    return nullptr;
}

// A click or a scroll step can reach the window for a control it has disabled
// meanwhile (BM_CLICK clicks a disabled button, a scroll bar's repeat runs on
// its own timer) or while one of its boxes or dialogs is open, which disables
// the window. No person could have made it, and its handler would run in a
// state the window never allows, so it is dropped.
bool TForm1::TakesInput(HWND control) const {
    return ::IsWindowEnabled(control) && ::IsWindowEnabled(window_);
}

// A scroll bar held down repeats its step on a timer until it sees the mouse
// button come up. Once a box or dialog is open, that release goes to the box,
// so the press is ended here as the release would end it: otherwise each
// repeat that fails again brings a box of its own, one after every OK.
void TForm1::EndSliderPress() {
    HWND held = ::GetCapture();
    if (SliderWithHandle(held) != nullptr) ::SendMessageW(held, WM_LBUTTONUP, 0, 0);
}

void TForm1::OnCommand(int id) {
    const std::optional<Part> part = PartWithChildId(id);
    if (!engine_ || !part) return;
    switch (*part) {
        case Part::Start: engine_->StartClick(); break;
        case Part::Stop: engine_->StopClick(); break;
        case Part::Save: engine_->SaveClick(); break;
        case Part::Auto: engine_->AutoClick(); break;
        case Part::Load: engine_->LoadClick(); break;
        default: break;
    }
}

// The focus returns to where it was when the window was last active; the
// first time that is the first control in tab order.
void TForm1::OnActivate(bool active) {
    if (!active) {
        HWND focus = ::GetFocus();
        if (focus == window_ || ::IsChild(window_, focus)) last_focus_ = focus;
        return;
    }
    if (last_focus_ == nullptr || !::IsWindowEnabled(last_focus_)) {
        last_focus_ = ::GetNextDlgTabItem(window_, nullptr, FALSE);
    }
    ::SetFocus(last_focus_ != nullptr ? last_focus_ : window_);
}

// Closing the window stops both timers before anything they use goes; tasks
// the ticks posted and the window has not run yet are dropped.
void TForm1::OnDestroy() {
    if (destroyed_) return;
    destroyed_ = true;
    if (engine_) engine_->FormDestroy();
    posted_.Close();
    ::PostQuitMessage(0);
}

}  // namespace vellumar
