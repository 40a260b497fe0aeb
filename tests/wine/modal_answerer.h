#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

// It brings in windows.h, so it comes last.
#include "app_win32/windows_api.h"

namespace vellumar::testing {

// Answers every box and file dialog the window opens once it has been up for
// a while, from a thread timer that the box's own message loop dispatches,
// and keeps their captions. The wait lets timers the window left running (a
// held scroll bar's repeat) show what they do while a box is open.
class ModalAnswerer {
public:
    ModalAnswerer();
    ~ModalAnswerer();
    ModalAnswerer(const ModalAnswerer&) = delete;
    ModalAnswerer& operator=(const ModalAnswerer&) = delete;

    const std::vector<std::string>& Captions() const { return captions_; }

private:
    static constexpr DWORD kAnswerAfterMs = 400;

    static BOOL CALLBACK CancelIfModal(HWND window, LPARAM);
    static void CALLBACK Answer(HWND, UINT, UINT_PTR, DWORD);

    static inline ModalAnswerer* active_ = nullptr;
    UINT_PTR timer_ = 0;
    std::map<HWND, DWORD> first_seen_;
    std::set<HWND> answered_;
    std::vector<std::string> captions_;
};

}  // namespace vellumar::testing
