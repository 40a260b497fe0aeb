#pragma once

#include <span>
#include <utility>

// It brings in windows.h, so it comes after every other header of ours.
#include "app_win32/windows_api.h"

namespace vellumar {

// MS PGothic, 12 pixels high, which the window's layout is made for, or the
// system's message font at that height where it is missing (docs/behaviour.md,
// "The window's font").
HFONT MakeWindowFont();

// The fixed titles left of the sliders are laid out for MS PGothic; where the
// font at hand is wider they are narrowed to end before the slider instead of
// running under it. Each title comes with the most width it may take. Returns
// the narrower font the titles now use, for the caller to delete, or nullptr
// when they fit in font.
HFONT NarrowToFit(HFONT font, std::span<const std::pair<HWND, int>> titles);

}  // namespace vellumar
