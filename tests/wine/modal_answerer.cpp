/*
 * Cancels dialogs without a user: a 20 ms thread timer runs Answer, which passes the thread's
 * windows to CancelIfModal.
 */
#include "tests/wine/modal_answerer.h"

#include "app_win32/wide_text.h"

namespace vellumar::testing {

ModalAnswerer::ModalAnswerer() {
    // The callbacks get no object pointer and reach it through active_, so only one instance may
    // exist at a time.
    active_ = this;
    timer_ = ::SetTimer(nullptr, 0, 20, &ModalAnswerer::Answer);
}

ModalAnswerer::~ModalAnswerer() {
    ::KillTimer(nullptr, timer_);
    active_ = nullptr;
}

BOOL CALLBACK ModalAnswerer::CancelIfModal(HWND window, LPARAM) {
    wchar_t name[16] = {};
    ::GetClassNameW(window, name, 16);
    if (!::IsWindowVisible(window) || ::lstrcmpW(name, L"#32770") != 0) return TRUE;
    auto& seen = active_->first_seen_;
    const auto first = seen.try_emplace(window, ::GetTickCount()).first->second;
    // Unsigned subtraction stays right when the tick count wraps: 100 - 0xFFFFFF9C is 200.
    if (::GetTickCount() - first < kAnswerAfterMs || active_->answered_.contains(window)) return TRUE;
    active_->answered_.insert(window);
    std::wstring caption(256, L'\0');
    caption.resize(static_cast<std::size_t>(::GetWindowTextW(window, caption.data(), 256)));
    active_->captions_.push_back(Narrow(caption));
    ::PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
    return TRUE;
}

void CALLBACK ModalAnswerer::Answer(HWND, UINT, UINT_PTR, DWORD) {
    ::EnumThreadWindows(::GetCurrentThreadId(), &CancelIfModal, 0);
}

}  // namespace vellumar::testing
