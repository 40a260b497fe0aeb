/*
 * Runs the real window against a simulated desktop and stepped timers, and turns a test's actions
 * into window messages. Create or CreateWithDefaultPair must come first, since the other helpers,
 * apart from the pumps and TextOf, rely on its window or its effects. Clicks and scrolls are sent
 * and so handled before the call returns, while posted messages wait for a pump.
 */
#include "tests/wine/window_fixture.h"

#include <fstream>

#include "app_win32/wide_text.h"

namespace vellumar::testing {

void PrintTo(const Box& box, std::ostream* out) {
    *out << "{" << box.left << ", " << box.top << ", " << box.width << ", " << box.height << "}";
}

// The window goes first, while the desktop and timers it was given still exist; the pump then
// clears the queue, so no leftover message reaches the next test on this thread.
Win32WindowTest::~Win32WindowTest() {
    form_.reset();
    Pump();
}

void Win32WindowTest::Create() {
    form_ = std::make_unique<TForm1>(::GetModuleHandleW(nullptr), desktop_, timers_);
    ::ShowWindow(form_->Handle(), SW_SHOW);
    Pump();
}

void Win32WindowTest::CreateWithDefaultPair(int count) {
    std::ofstream trace("default.trc", std::ios::binary);
    for (int i = 0; i < count; ++i) trace << i << "," << 2 * i << ",0\r\n";
    std::ofstream("default.stp", std::ios::binary) << count << "\r\n";
    // Flushes the samples to disk before the window is created and looks for them.
    trace.close();
    Create();
}

void Win32WindowTest::Pump() {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

void Win32WindowTest::PumpFor(DWORD milliseconds) {
    const DWORD start = ::GetTickCount();
    // The unsigned subtraction stays right when the tick count wraps, and the loop condition keeps
    // the remaining wait above zero.
    for (DWORD passed = 0; passed < milliseconds; passed = ::GetTickCount() - start) {
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds - passed, QS_ALLINPUT);
        Pump();
    }
}

// Converts screen coordinates to the client coordinates the layout uses, taking the rectangle as
// two points.
Box Win32WindowTest::BoxOf(HWND child) const {
    RECT rect{};
    ::GetWindowRect(child, &rect);
    ::MapWindowPoints(nullptr, form_->Handle(), reinterpret_cast<::POINT*>(&rect), 2);
    return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

std::string Win32WindowTest::TextOf(HWND window) { return Narrow(WindowText(window)); }

std::string Win32WindowTest::StatusText() const {
    wchar_t text[512] = {};
    ::SendMessageW(Child(Part::StatusBar1), SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text));
    return Narrow(text);
}

void Win32WindowTest::Click(Part part) {
    ::SendMessageW(form_->Handle(), WM_COMMAND, MAKEWPARAM(ChildId(part), BN_CLICKED),
                   reinterpret_cast<LPARAM>(Child(part)));
}

void Win32WindowTest::Scroll(Part part, int request) {
    ::SendMessageW(form_->Handle(), WM_HSCROLL, MAKEWPARAM(request, 0),
                   reinterpret_cast<LPARAM>(Child(part)));
}

SCROLLINFO Win32WindowTest::Shown(Part part) const {
    SCROLLINFO info{};
    // GetScrollInfo fails unless the size is set beforehand.
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    ::GetScrollInfo(Child(part), SB_CTL, &info);
    return info;
}

std::vector<DesktopAction> Win32WindowTest::Placements() const {
    std::vector<DesktopAction> placements;
    for (const DesktopAction& action : desktop_.Actions()) {
        if (action.kind == DesktopAction::Kind::Placement) placements.push_back(action);
    }
    return placements;
}

}  // namespace vellumar::testing
