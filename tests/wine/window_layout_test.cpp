// The real child windows, read back, against the layout table they are built
// from: rectangles, texts, font, tab order and hints.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "app_win32/wide_text.h"
#include "engine/captions.h"
#include "tests/wine/window_fixture.h"

namespace vellumar::testing {
namespace {

// These kinds size themselves to their text, so only their corner can be compared exactly with the
// layout.
bool IsLabel(const PartLayout& row) { return row.kind == PartKind::Label || row.kind == PartKind::Title; }

TEST_F(Win32WindowTest, FixedClientAreaWithOnlyTheCloseBox) {
    Create();
    RECT client{};
    ::GetClientRect(form_->Handle(), &client);
    // The client area is measured, not the whole window, because the frame and caption differ with
    // the system's settings.
    EXPECT_EQ(client.right - client.left, kPanelWidth);
    EXPECT_EQ(client.bottom - client.top, kPanelHeight);
    const auto style = static_cast<DWORD>(::GetWindowLongW(form_->Handle(), GWL_STYLE));
    EXPECT_TRUE(style & WS_CAPTION);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
}

TEST_F(Win32WindowTest, ControlsStandWhereTheLayoutPutsThem) {
    Create();
    for (const PartLayout& row : kPanelLayout) {
        if (IsLabel(row)) continue;
        // BoxOf gives client coordinates, so the real rectangle can be compared directly with the
        // layout's numbers.
        EXPECT_EQ(BoxOf(Child(row.part)), (Box{row.rect.left, row.rect.top, row.rect.width, row.rect.height}))
            << row.name;
    }
}

// Labels grow with their text from their corner in the layout; the fixed titles
// end within the room the layout gives them.
TEST_F(Win32WindowTest, LabelsStartAtTheirCornerAndFitTheirText) {
    Create();
    for (const PartLayout& row : kPanelLayout) {
        if (!IsLabel(row)) continue;
        const Box box = BoxOf(Child(row.part));
        EXPECT_EQ(box.left, row.rect.left) << row.name;
        EXPECT_EQ(box.top, row.rect.top) << row.name;
        EXPECT_GT(box.width, 0) << row.name;
        EXPECT_GE(box.height, 12) << row.name;
        if (row.kind == PartKind::Title) {
            EXPECT_LE(box.width, row.rect.width) << row.name;
        }
    }

    // A long text followed by a short one shows that the label shrinks again and does not just
    // grow.
    form_->SetText(Text::Label_buttonstate, "Both Left and Right Button");
    const int wide = BoxOf(Child(Part::Label_buttonstate)).width;
    form_->SetText(Text::Label_buttonstate, "-----");
    EXPECT_LT(BoxOf(Child(Part::Label_buttonstate)).width, wide);
}

// Start-up writes the interval and offset titles before anyone sees them.
const std::map<Part, std::string> kTextsAfterStartUp = {
    {Part::Write_title, "Write : 20ms"},
    {Part::Read_title, "Read : 20ms"},
    {Part::OffsetX_title, "Offset X: 0"},
    {Part::OffsetY_title, "Offset Y: 0"},
};

TEST_F(Win32WindowTest, TextsAfterCreation) {
    Create();
    for (const PartLayout& row : kPanelLayout) {
        // A status bar keeps its text in its parts, not as its window text, so it is read
        // separately below.
        if (row.kind == PartKind::StatusBar) continue;
        const auto rewritten = kTextsAfterStartUp.find(row.part);
        EXPECT_EQ(TextOf(Child(row.part)),
                  rewritten != kTextsAfterStartUp.end() ? rewritten->second : row.text)
            << row.name;
    }
    EXPECT_EQ(StatusText(), "No File");
    // The caption is drawn from a list, so any entry of it is accepted.
    EXPECT_NE(std::find(kCaptions.begin(), kCaptions.end(), TextOf(form_->Handle())), kCaptions.end());
}

// Called for each font that matches. The first call already proves the face is installed, so it
// sets the flag passed by address and returns 0 to end the enumeration.
int CALLBACK NoteFontFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

TEST_F(Win32WindowTest, FontIsTwelvePixelsHighInTheLayoutsFaceWhenPresent) {
    Create();
    LOGFONTW font{};
    ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(Child(Part::Start), WM_GETFONT, 0, 0)), sizeof font,
                 &font);
    // A negative height asks for the character height without internal leading; a positive 12
    // would mean the whole cell and give smaller letters.
    EXPECT_EQ(font.lfHeight, -12);
    LOGFONTW wanted{};
    // With this character set the enumeration covers the named face in every set it has, so a miss
    // means the face itself is absent.
    wanted.lfCharSet = DEFAULT_CHARSET;
    ::lstrcpynW(wanted.lfFaceName, L"ＭＳ Ｐゴシック", LF_FACESIZE);
    bool installed = false;
    HDC screen = ::GetDC(nullptr);
    ::EnumFontFamiliesExW(screen, &wanted, &NoteFontFound, reinterpret_cast<LPARAM>(&installed), 0);
    ::ReleaseDC(nullptr, screen);
    // Without the face Windows substitutes another, so the name is checked only where it is
    // installed; the height must hold either way.
    if (installed) {
        EXPECT_STREQ(font.lfFaceName, L"ＭＳ Ｐゴシック");
    }
}

TEST_F(Win32WindowTest, TabOrderFollowsTheLayout) {
    Create();
    std::vector<int> order;
    // The dialog keys walk the children in this sibling order, so reading it gives the real tab
    // order.
    for (HWND child = ::GetWindow(form_->Handle(), GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
        // Looks at the style alone, so controls that are disabled at start-up keep their place in
        // the comparison.
        if (::GetWindowLongW(child, GWL_STYLE) & WS_TABSTOP) order.push_back(::GetDlgCtrlID(child));
    }
    std::vector<int> expected;
    for (const PartLayout& row : kPanelLayout) {
        if (IsTabStop(row.kind)) expected.push_back(ChildId(row.part));
    }
    EXPECT_EQ(order, expected);
}

TEST_F(Win32WindowTest, SlidersStartWithTheirRanges) {
    Create();
    for (Part part : {Part::ReadInterval, Part::WriteInterval, Part::AutoPosition}) {
        const PartLayout& row = LayoutOf(part);
        // Read from the real scroll bar. No default pair is present, so the position slider must
        // still show the range of the layout.
        const SCROLLINFO shown = Shown(part);
        EXPECT_EQ(shown.nMin, row.minimum) << row.name;
        EXPECT_EQ(shown.nMax, row.maximum) << row.name;
        EXPECT_EQ(shown.nPos, row.position) << row.name;
    }
    for (Slider slider : {Slider::ReadInterval, Slider::WriteInterval}) {
        // The form's own answer must agree with the default interval as well, not only the bar on
        // the screen.
        EXPECT_EQ(form_->SliderPosition(slider), kDefaultIntervalMs);
    }
    PBRANGE range{};
    ::SendMessageW(Child(Part::ProgressBar), PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
    EXPECT_EQ(range.iLow, LayoutOf(Part::ProgressBar).minimum);
    EXPECT_EQ(range.iHigh, LayoutOf(Part::ProgressBar).maximum);
}

// Carries the owner into the enumeration callback and the result back; found stays null when no
// window matches.
struct ToolTipsSearch {
    HWND owner;
    HWND found = nullptr;
};

// A tooltip window is a popup owned by the main window and not its child, so it is found by owner
// and class among the thread's windows. Window class names ignore case, hence the comparison.
// FALSE stops at the first match.
BOOL CALLBACK NoteToolTips(HWND window, LPARAM data) {
    auto& search = *reinterpret_cast<ToolTipsSearch*>(data);
    wchar_t name[64] = {};
    ::GetClassNameW(window, name, 64);
    if (::GetWindow(window, GW_OWNER) == search.owner && ::lstrcmpiW(name, TOOLTIPS_CLASSW) == 0) {
        search.found = window;
        return FALSE;
    }
    return TRUE;
}

HWND ToolTipsOf(HWND owner) {
    ToolTipsSearch search{owner};
    ::EnumThreadWindows(::GetCurrentThreadId(), &NoteToolTips, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// A tool is known by its owner and id together; flags tell whether the id is a window handle
// (TTF_IDISHWND) or a plain number. The marker returned for an unknown tool lets a part without a
// hint be compared like any other.
std::string ToolText(HWND tips, HWND owner, UINT_PTR id, UINT flags) {
    wchar_t text[512] = {};
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = owner;
    tool.uId = id;
    tool.uFlags = flags;
    tool.lpszText = text;
    if (!::SendMessageW(tips, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&tool))) return "<no tool>";
    return Narrow(text);
}

// Both on the control, while it is enabled, and on its rectangle of the
// window, while it is not.
TEST_F(Win32WindowTest, EveryPartHasTheLayoutsHintEnabledOrNot) {
    Create();
    HWND tips = ToolTipsOf(form_->Handle());
    ASSERT_NE(tips, nullptr);
    // Counts the parts with a hint. Each needs two tools, so three hints would mean six tools; a
    // higher total reveals a tool that belongs to no part.
    LRESULT hinted = 0;
    for (const PartLayout& row : kPanelLayout) {
        const std::string expected = row.hint != nullptr ? row.hint : "<no tool>";
        EXPECT_EQ(ToolText(tips, form_->Handle(), reinterpret_cast<UINT_PTR>(Child(row.part)), TTF_IDISHWND),
                  expected)
            << row.name;
        // A disabled control gets no mouse messages, they go to the window beneath it, so the hint
        // needs this second tool, known by the control's number.
        EXPECT_EQ(ToolText(tips, form_->Handle(), static_cast<UINT_PTR>(ChildId(row.part)), 0), expected)
            << row.name;
        if (row.hint != nullptr) ++hinted;
    }
    EXPECT_EQ(::SendMessageW(tips, TTM_GETTOOLCOUNT, 0, 0), 2 * hinted) << "a tool for no part";
}

TEST_F(Win32WindowTest, StatusBarHasOnePartAcrossTheWholeBar) {
    Create();
    // Receives the right edge of each part, with room for four so that extra parts would show. The
    // message returns the number of parts, and an edge of -1 means the part reaches the end of the
    // bar.
    int parts[4] = {};
    EXPECT_EQ(::SendMessageW(Child(Part::StatusBar1), SB_GETPARTS, 4, reinterpret_cast<LPARAM>(parts)), 1);
    EXPECT_EQ(parts[0], -1);
}

}  // namespace
}  // namespace vellumar::testing
