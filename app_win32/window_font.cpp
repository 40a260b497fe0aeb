/*
 * Chooses the font for the window's texts and, where titles overrun their room in it, makes a
 * narrower copy. The font helpers look up a face or measure a font on a screen DC borrowed for the
 * call, and the two public functions build on them. Narrowing is a loop of measure, shrink, apply
 * and measure again, because the titles' real widths are known only once the new font is set on
 * them.
 */
#include "app_win32/window_font.h"

#include <algorithm>

#include "app_win32/child_windows.h"

namespace vellumar {

namespace {

// Returning 0 ends the enumeration at the first match, as one is enough to know the face exists.
int CALLBACK NoteFontFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

bool FontInstalled(const wchar_t* face) {
    LOGFONTW wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    ::lstrcpynW(wanted.lfFaceName, face, LF_FACESIZE);
    bool found = false;
    HDC screen = ::GetDC(nullptr);
    ::EnumFontFamiliesExW(screen, &wanted, &NoteFontFound, reinterpret_cast<LPARAM>(&found), 0);
    ::ReleaseDC(nullptr, screen);
    return found;
}

LONG AverageCharWidth(HFONT font) {
    TEXTMETRICW metrics{};
    HDC screen = ::GetDC(nullptr);
    HGDIOBJ previous = ::SelectObject(screen, font);
    ::GetTextMetricsW(screen, &metrics);
    ::SelectObject(screen, previous);
    ::ReleaseDC(nullptr, screen);
    return metrics.tmAveCharWidth;
}

// How far the title that overruns its room most must shrink: its room over its
// width, 1 when every title fits.
double ShrinkNeeded(std::span<const std::pair<HWND, int>> titles) {
    double shrink = 1.0;
    for (const auto& [title, room] : titles) {
        const LONG width = TextSize(title).cx;
        if (width > room) shrink = std::min(shrink, static_cast<double>(room) / width);
    }
    return shrink;
}

}  // namespace

HFONT MakeWindowFont() {
    // The same face goes by a Japanese and an English name, so both are tried.
    for (const wchar_t* face : {L"ＭＳ Ｐゴシック", L"MS PGothic"}) {
        if (FontInstalled(face)) {
            // A negative height asks for 12 pixels of character height, without internal leading.
            return ::CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET,
                                 OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                 DEFAULT_PITCH | FF_DONTCARE, face);
        }
    }
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    metrics.lfMessageFont.lfHeight = -12;
    metrics.lfMessageFont.lfWidth = 0;
    return ::CreateFontIndirectW(&metrics.lfMessageFont);
}

HFONT NarrowToFit(HFONT font, std::span<const std::pair<HWND, int>> titles) {
    LOGFONTW narrow{};
    ::GetObjectW(font, sizeof narrow, &narrow);
    // An lfWidth of 0 means the default width and can't be scaled, so the measured average
    // replaces it.
    narrow.lfWidth = AverageCharWidth(font);
    HFONT narrow_font = nullptr;
    for (double shrink = ShrinkNeeded(titles); shrink < 1.0 && narrow.lfWidth > 1;
         shrink = ShrinkNeeded(titles)) {
        // With a width of 6 and a title 100 wide in a room of 80, 6 * 0.8 = 4.8 is cut to 4. Each
        // round takes off at least 1, so the loop ends.
        narrow.lfWidth = std::min(narrow.lfWidth - 1, static_cast<LONG>(narrow.lfWidth * shrink));
        if (narrow_font != nullptr) ::DeleteObject(narrow_font);
        narrow_font = ::CreateFontIndirectW(&narrow);
        for (const auto& [title, room] : titles) {
            ::SendMessageW(title, WM_SETFONT, reinterpret_cast<WPARAM>(narrow_font), FALSE);
        }
    }
    for (const auto& [title, room] : titles) FitLabel(title);
    return narrow_font;
}

}  // namespace vellumar
