#pragma once

#include <optional>

#include "engine/panel_layout.h"

// It brings in windows.h, so it comes after every other header of ours.
#include "app_win32/windows_api.h"

namespace vellumar {

// A part's child window identifier. None is IDOK or IDCANCEL: the dialog keys
// Enter and Esc send those, and they must not click a control.
constexpr int kFirstChildId = 100;
constexpr int ChildId(Part part) { return kFirstChildId + static_cast<int>(part); }
std::optional<Part> PartWithChildId(int id);

// The part's control, in the given font, with the row's rectangle, text and
// style; a slider's range is left to its ScrollSlider. Throws
// std::runtime_error when the system refuses it.
HWND CreateChildWindow(HWND parent, HINSTANCE instance, HFONT font, const PartLayout& row);

std::wstring WindowText(HWND window);
// The text's extent in the control's own font.
SIZE TextSize(HWND control);
// Makes a label as large as its text, so live texts are never clipped.
void FitLabel(HWND label);

}  // namespace vellumar
