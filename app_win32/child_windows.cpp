/*
 * Turns rows of the panel layout into Win32 child controls and measures and sizes their texts.
 * CreateChildWindow picks the window class and style through ClassOf, creates the control under an
 * identifier that PartWithChildId can map back to its part, then sets its font. Labels and titles
 * get their size only after that, from FitLabel, which relies on TextSize and so on the text and
 * font the control already holds.
 */
#include "app_win32/child_windows.h"

#include <stdexcept>
#include <string>

#include "app_win32/wide_text.h"

namespace vellumar {

namespace {

struct ChildClass {
    const wchar_t* window_class;
    DWORD style;
};

ChildClass ClassOf(PartKind kind) {
    switch (kind) {
        case PartKind::Button: return {L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON};
        case PartKind::CheckBox: return {L"BUTTON", WS_TABSTOP | BS_AUTOCHECKBOX};
        case PartKind::Slider: return {L"SCROLLBAR", WS_TABSTOP | SBS_HORZ};
        case PartKind::ProgressBar: return {PROGRESS_CLASSW, 0};
        case PartKind::Label:
        case PartKind::Title: return {L"STATIC", SS_LEFT | SS_NOPREFIX};
        // Placed by hand rather than docked, at the layout's height.
        case PartKind::StatusBar: return {STATUSCLASSNAMEW, CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER};
    }
    // Reached only when the value matches none of the cases, since each of them returns.
    throw std::logic_error("a part of an unknown kind");
}

}  // namespace

std::optional<Part> PartWithChildId(int id) {
    // Identifiers run from 100 for the first part up to 100 + kPartCount - 1. So 100 gives part 0,
    // while 1 (IDOK) and 100 + kPartCount give nothing.
    if (id < kFirstChildId || id >= kFirstChildId + static_cast<int>(kPartCount)) return std::nullopt;
    return static_cast<Part>(id - kFirstChildId);
}

HWND CreateChildWindow(HWND parent, HINSTANCE instance, HFONT font, const PartLayout& row) {
    const ChildClass child_class = ClassOf(row.kind);
    const PartRect& rect = row.rect;
    const bool sized_by_text = row.kind == PartKind::Label || row.kind == PartKind::Title;
    HWND child = ::CreateWindowExW(
        0, child_class.window_class, Widen(row.text).c_str(), WS_CHILD | WS_VISIBLE | child_class.style,
        rect.left, rect.top, sized_by_text ? 0 : rect.width, sized_by_text ? 0 : rect.height, parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(ChildId(row.part))), instance, nullptr);
    if (child == nullptr) throw std::runtime_error("Cannot create a control of the window");
    ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // Must follow WM_SETFONT: the label was created 0 by 0, and its size is measured in the font
    // it reports.
    if (sized_by_text) FitLabel(child);
    // The range goes first because the bar clamps a position to the range it has at that moment.
    if (row.kind == PartKind::ProgressBar) {
        ::SendMessageW(child, PBM_SETRANGE32, row.minimum, row.maximum);
        ::SendMessageW(child, PBM_SETPOS, row.position, 0);
    }
    if (row.kind == PartKind::StatusBar) {
        // Its one part takes the whole bar so that a chosen file name can be
        // read in full.
        int parts[] = {-1};
        ::SendMessageW(child, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(parts));
    }
    return child;
}

std::wstring WindowText(HWND window) {
    // The extra character leaves room for the terminating null that GetWindowTextW writes. For
    // "Stop" the buffer holds 5, 4 are copied, and the resize cuts the null off again.
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(
        static_cast<std::size_t>(::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

SIZE TextSize(HWND control) {
    const std::wstring text = WindowText(control);
    SIZE size{};
    HDC context = ::GetDC(control);
    // The context does not start with the control's font, so that font is selected for measuring
    // and the previous one put back before the release.
    HGDIOBJ previous =
        ::SelectObject(context, reinterpret_cast<HGDIOBJ>(::SendMessageW(control, WM_GETFONT, 0, 0)));
    ::GetTextExtentPoint32W(context, text.c_str(), static_cast<int>(text.size()), &size);
    ::SelectObject(context, previous);
    ::ReleaseDC(control, context);
    return size;
}

void FitLabel(HWND label) {
    const SIZE size = TextSize(label);
    ::SetWindowPos(label, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The control drew the new text at its old size; all of it is drawn anew.
    ::InvalidateRect(label, nullptr, TRUE);
}

}  // namespace vellumar
