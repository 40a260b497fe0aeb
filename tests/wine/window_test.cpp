// The Win32 window on the simulated desktop with timers stepped by the test,
// run under Wine on a throwaway X server.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/hints.h"
#include "engine/captions.h"
#include "platform/simulated/simulated_desktop.h"
#include "tests/engine/stepped_timer_service.h"
#include "tests/support/working_folder.h"

#include "app_win32/wide_text.h"

// It brings in windows.h, so it comes last.
#include "app_win32/main_window.h"

namespace vellumar {
namespace {

// Drives a real window, built on a simulated desktop and a stepped timer service, and checks its
// layout, texts, hints, scrolling, clicks and closing. A test first writes any files it needs,
// then calls Create or CreateWithDefaultPair, since the window looks for its default pair at
// start-up. Input goes in as window messages through Click, Scroll and Deliver. Results are read
// back from the controls, the form, the desktop's recorded actions and the running timer count.
// The window and the test share one thread, so posted work and thread timers run only while Pump,
// PumpFor or a box's own loop dispatches messages. ModalAnswerer cancels boxes that would
// otherwise block the test.
struct Box {
    int left, top, width, height;
    friend bool operator==(const Box&, const Box&) = default;
};

// GoogleTest finds this by argument lookup and uses it in failure messages, so a misplaced control
// shows its four numbers instead of raw bytes.
void PrintTo(const Box& box, std::ostream* out) {
    *out << "{" << box.left << ", " << box.top << ", " << box.width << ", " << box.height << "}";
}

class Win32WindowTest : public ::testing::Test {
protected:
    // Destroys the window while the desktop and timers still exist, then empties the thread's
    // queue, so that messages left behind, a quit among them, do not reach the next test on this
    // thread.
    ~Win32WindowTest() override {
        form_.reset();
        Pump();
    }

    // Files the window should find at start-up must be written before this call. The pump lets the
    // messages caused by showing the window run before a test looks at it.
    void Create() {
        form_ = std::make_unique<TForm1>(::GetModuleHandleW(nullptr), desktop_, timers_);
        ::ShowWindow(form_->Handle(), SW_SHOW);
        Pump();
    }

    // The default pair of count samples at (i, 2 i), then the window.
    void CreateWithDefaultPair(int count) {
        // Binary mode keeps "\r\n" as written, where text mode on Windows would give "\r\r\n".
        // With a count of 3 the lines are "0,0,0", "1,2,0" and "2,4,0".
        std::ofstream trace("default.trc", std::ios::binary);
        for (int i = 0; i < count; ++i) trace << i << "," << 2 * i << ",0\r\n";
        // This temporary stream is flushed and closed at the end of the statement, so only the
        // named trace stream needs an explicit close.
        std::ofstream("default.stp", std::ios::binary) << count << "\r\n";
        // Without this the last lines could still sit in the stream's buffer when the window reads
        // the file.
        trace.close();
        Create();
    }

    // The window thread's messages so far; the quit a closed window posts is
    // for the program's loop, not the test's.
    static void Pump() {
        MSG message;
        // The null window also picks up messages that belong to the thread and not to a window,
        // such as those of thread timers. The loop ends as soon as the queue is empty and never
        // waits.
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) continue;
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }

    // The window thread's messages for the given time, timers' included.
    static void PumpFor(DWORD milliseconds) {
        const DWORD start = ::GetTickCount();
        // Each round waits only for what is left: with 3000 asked for and 1200 passed, the next
        // wait is at most 1800. The unsigned subtraction stays right when the tick count wraps
        // past zero.
        for (DWORD passed = 0; passed < milliseconds; passed = ::GetTickCount() - start) {
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds - passed, QS_ALLINPUT);
            Pump();
        }
    }

    // Gives null when the form has no child with this id.
    HWND Child(ControlId id) const { return ::GetDlgItem(form_->Handle(), id); }

    // The window rectangle comes in screen coordinates. Both corners are mapped into the form's
    // client area, so the result compares directly with the layout numbers wherever the window
    // stands on the screen.
    Box BoxOf(HWND child) const {
        RECT rect{};
        ::GetWindowRect(child, &rect);
        ::MapWindowPoints(nullptr, form_->Handle(), reinterpret_cast<::POINT*>(&rect), 2);
        return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
    }

    static std::string TextOf(HWND window) {
        // The extra character leaves room for the terminating null. "Stop(&S)" has 8 characters,
        // so the buffer holds 9, and the resize to the copied length brings it back to 8.
        std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
        text.resize(
            static_cast<std::size_t>(::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
        return Narrow(text);
    }

    std::string StatusText() const {
        // SB_GETTEXTW is not told the size of the buffer, so the status text has to stay below 512
        // characters.
        wchar_t text[512] = {};
        ::SendMessageW(Child(kStatusBarId), SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text));
        return Narrow(text);
    }

    // Sends the form the notification a pressed button would send, without going through the
    // button. A disabled button therefore does not hold it back, which the late click tests depend
    // on.
    void Click(ControlId id) {
        ::SendMessageW(form_->Handle(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                       reinterpret_cast<LPARAM>(Child(id)));
    }

    // The high word, which carries a thumb position, is always 0, so this suits the line, page,
    // end and end-of-scroll requests but not thumb tracking.
    void Scroll(ControlId id, int request) {
        ::SendMessageW(form_->Handle(), WM_HSCROLL, MAKEWPARAM(request, 0),
                       reinterpret_cast<LPARAM>(Child(id)));
    }

    // Reads what the scroll bar itself holds, as opposed to form_->SliderPosition, so a test can
    // check that the two agree.
    SCROLLINFO Shown(ControlId id) const {
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_ALL;
        ::GetScrollInfo(Child(id), SB_CTL, &info);
        return info;
    }

    // Keeps the recorded order, so back() is the latest placement and a change in size means a new
    // one was made.
    std::vector<DesktopAction> Placements() const {
        std::vector<DesktopAction> placements;
        for (const DesktopAction& action : desktop_.Actions()) {
            if (action.kind == DesktopAction::Kind::Placement) placements.push_back(action);
        }
        return placements;
    }

    testing::WorkingFolder working_folder_{"vellumar-window-"};
    // The offset sliders take their ranges from this size: half of 1024 is 512 and half of 768 is
    // 384.
    SimulatedDesktop desktop_{1024, 768};
    testing::SteppedTimerService timers_;
    // Declared last so that it is destroyed first: the window is built on desktop_ and timers_,
    // which have to outlive it.
    std::unique_ptr<TForm1> form_;
};

TEST_F(Win32WindowTest, FixedClientAreaWithOnlyTheCloseBox) {
    Create();
    RECT client{};
    ::GetClientRect(form_->Handle(), &client);
    EXPECT_EQ(client.right - client.left, 250);
    EXPECT_EQ(client.bottom - client.top, 323);
    const auto style = static_cast<DWORD>(::GetWindowLongW(form_->Handle(), GWL_STYLE));
    EXPECT_TRUE(style & WS_CAPTION);
    EXPECT_TRUE(style & WS_SYSMENU);
    // The mask joins three style bits, so the check fails if even one of them is set. Without
    // WS_THICKFRAME the user cannot drag the border to resize the window.
    EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
}

TEST_F(Win32WindowTest, ControlsStandWhereTheDesignPutsThem) {
    Create();
    // Left, top, width and height in client coordinates. The status bar closes the layout: 304 +
    // 19 gives the client height of 323, and its width is the full 250.
    const std::pair<ControlId, Box> placements[] = {
        {kStartId, {152, 8, 91, 25}},
        {kStopId, {152, 32, 91, 25}},
        {kSaveId, {152, 104, 91, 25}},
        {kAutoId, {152, 56, 91, 25}},
        {kLoadId, {8, 104, 91, 25}},
        {kProgressBarId, {112, 208, 129, 16}},
        {kReadIntervalId, {112, 184, 129, 16}},
        {kWriteIntervalId, {112, 160, 129, 16}},
        {kAutoPositionId, {112, 232, 129, 16}},
        {kOffsetXId, {112, 256, 129, 16}},
        {kOffsetYId, {112, 280, 129, 16}},
        {kLoopId, {192, 136, 49, 17}},
        {kStatusBarId, {0, 304, 250, 19}},
    };
    for (const auto& [id, box] : placements) {
        EXPECT_EQ(BoxOf(Child(id)), box) << "control " << id;
    }
}

// Labels grow with their text from their corner in the layout; the fixed titles
// left of the sliders end before them.
TEST_F(Win32WindowTest, LabelsStartAtTheirCornerAndFitTheirText) {
    Create();
    const std::pair<ControlId, ::POINT> corners[] = {
        {kLabelXId, {8, 16}},         {kLabelYId, {8, 48}},
        {kLabelStepId, {8, 80}},      {kLabelButtonstateId, {8, 136}},
        {kProgressTitleId, {8, 208}}, {kWriteTitleId, {8, 160}},
        {kReadTitleId, {8, 184}},     {kPositionTitleId, {8, 232}},
        {kOffsetXTitleId, {8, 256}},  {kOffsetYTitleId, {8, 280}},
    };
    for (const auto& [id, corner] : corners) {
        const Box box = BoxOf(Child(id));
        EXPECT_EQ(box.left, corner.x) << "label " << id;
        EXPECT_EQ(box.top, corner.y) << "label " << id;
        EXPECT_GT(box.width, 0) << "label " << id;
        EXPECT_GE(box.height, 12) << "label " << id;
    }
    for (ControlId title : {kProgressTitleId, kPositionTitleId}) {
        const Box box = BoxOf(Child(title));
        // The sliders and the progress bar start at x = 112, so a title may reach x = 110 at most,
        // which leaves a gap of two pixels.
        EXPECT_LE(box.left + box.width, 112 - 2) << "title " << title;
    }

    // Goes from a long text to a short one, because a label that only ever grew would pass the
    // checks above.
    form_->SetText(Text::Label_buttonstate, "Both Left and Right Button");
    const int wide = BoxOf(Child(kLabelButtonstateId)).width;
    form_->SetText(Text::Label_buttonstate, "-----");
    EXPECT_LT(BoxOf(Child(kLabelButtonstateId)).width, wide);
}

TEST_F(Win32WindowTest, TextsAfterCreation) {
    Create();
    // The "&" that marks a mnemonic is part of the window text, so it appears in the expected
    // strings although the button draws it as an underline.
    const std::pair<ControlId, const char*> texts[] = {
        {kStartId, "Reset/Start(&R)"},
        {kStopId, "Stop(&S)"},
        {kSaveId, "Save(&V)"},
        {kAutoId, "Auto(&A)"},
        {kLoadId, "Load(&L)"},
        {kLoopId, "Loop"},
        {kLabelXId, "X : "},
        {kLabelYId, "Y :"},
        {kLabelStepId, "0 Step"},
        {kLabelButtonstateId, "-----"},
        {kProgressTitleId, "Automove Progress"},
        {kPositionTitleId, "Automove Position"},
        {kWriteTitleId, "Write : 20ms"},
        {kReadTitleId, "Read : 20ms"},
        {kOffsetXTitleId, "Offset X: 0"},
        {kOffsetYTitleId, "Offset Y: 0"},
    };
    for (const auto& [id, text] : texts) {
        EXPECT_EQ(TextOf(Child(id)), text) << "control " << id;
    }
    EXPECT_EQ(StatusText(), "No File");
    // The title may be any entry of kCaptions, so the test asks for membership and not for one
    // fixed text.
    EXPECT_NE(std::find(kCaptions.begin(), kCaptions.end(), TextOf(form_->Handle())), kCaptions.end());
}

// Windows calls this only for a font that matches the request, so a single call proves the face is
// present. Returning 0 ends the enumeration there.
int CALLBACK NoteFontFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

TEST_F(Win32WindowTest, FontIsTwelvePixelsHighInTheDesignFaceWhenPresent) {
    Create();
    LOGFONTW font{};
    ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(Child(kStartId), WM_GETFONT, 0, 0)), sizeof font,
                 &font);
    // A negative height asks for the height of the characters, a positive one for that of the
    // whole cell, so the sign matters here as much as the 12.
    EXPECT_EQ(font.lfHeight, -12);
    LOGFONTW wanted{};
    // With this value the enumeration matches the face name in any character set.
    wanted.lfCharSet = DEFAULT_CHARSET;
    ::lstrcpynW(wanted.lfFaceName, L"ＭＳ Ｐゴシック", LF_FACESIZE);
    bool installed = false;
    HDC screen = ::GetDC(nullptr);
    ::EnumFontFamiliesExW(screen, &wanted, &NoteFontFound, reinterpret_cast<LPARAM>(&installed), 0);
    ::ReleaseDC(nullptr, screen);
    // A machine without this face gets a substitute, so the name is compared only where the face
    // exists.
    if (installed) {
        EXPECT_STREQ(font.lfFaceName, L"ＭＳ Ｐゴシック");
    }
}

TEST_F(Win32WindowTest, TabOrderIsTheDesignedOne) {
    Create();
    std::vector<int> order;
    // Walks the children in Z order, which is the order the dialog keys follow for Tab, and keeps
    // those that are tab stops.
    for (HWND child = ::GetWindow(form_->Handle(), GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (::GetWindowLongW(child, GWL_STYLE) & WS_TABSTOP) order.push_back(::GetDlgCtrlID(child));
    }
    EXPECT_EQ(order, (std::vector<int>{kStartId, kStopId, kSaveId, kAutoId, kReadIntervalId, kWriteIntervalId,
                                       kAutoPositionId, kOffsetXId, kOffsetYId, kLoopId, kLoadId}));
}

// Travels through the LPARAM of the enumeration: owner is the input, and found stays null when no
// window matches.
struct ToolTipsSearch {
    HWND owner;
    HWND found = nullptr;
};

// A tooltip window is a popup owned by the form and not its child, so GetDlgItem cannot reach it
// and the owner has to be compared. Class names ignore case, hence lstrcmpiW. FALSE stops at the
// first match.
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

// The owner window and the id together identify a tool. With TTF_IDISHWND the id is a control's
// handle, with flags 0 a plain number. A lookup that fails gives "<no tool>", which cannot be
// mistaken for an empty hint.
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

// Each control is registered twice, by its handle and by its numeric id on the form. Windows
// passes mouse messages over a disabled child to its parent, so a tool on the form can still
// answer there.
TEST_F(Win32WindowTest, EveryButtonAndSliderHasItsHintEnabledOrNot) {
    Create();
    HWND tips = ToolTipsOf(form_->Handle());
    ASSERT_NE(tips, nullptr);
    const std::pair<const char*, ControlId> controls[] = {
        {"Start", kStartId},
        {"Stop", kStopId},
        {"Save", kSaveId},
        {"Auto", kAutoId},
        {"ReadInterval", kReadIntervalId},
        {"WriteInterval", kWriteIntervalId},
        {"AutoPosition", kAutoPositionId},
        {"Offset_x", kOffsetXId},
        {"Offset_y", kOffsetYId},
        {"Load", kLoadId},
    };
    for (const auto& [name, id] : controls) {
        const auto hint = std::find_if(kHints.begin(), kHints.end(),
                                       [&](const Hint& h) { return h.control == std::string(name); });
        // Stops the test before the end iterator would be dereferenced below.
        ASSERT_NE(hint, kHints.end()) << name;
        EXPECT_EQ(ToolText(tips, form_->Handle(), reinterpret_cast<UINT_PTR>(Child(id)), TTF_IDISHWND),
                  hint->text)
            << name;
        EXPECT_EQ(ToolText(tips, form_->Handle(), static_cast<UINT_PTR>(id), 0), hint->text) << name;
    }
    EXPECT_EQ(::SendMessageW(tips, TTM_GETTOOLCOUNT, 0, 0), 2 * static_cast<LRESULT>(kHints.size()))
        << "labels, the check box, the progress bar and the status bar have none";
}

struct StartState {
    const char* name;
    int samples;  // 0: no default pair
    // Controls checked by the test but missing from this set are expected to be disabled.
    std::set<int> enabled;
    const char* status;
};

void PrintTo(const StartState& state, std::ostream* out) { *out << state.name; }

class StartStateTest : public Win32WindowTest, public ::testing::WithParamInterface<StartState> {};

TEST_P(StartStateTest, EnabledControlsAndStatus) {
    if (GetParam().samples > 0) {
        CreateWithDefaultPair(GetParam().samples);
    } else {
        Create();
    }
    // Walks the numeric ids from kStartId to kLoadId, so a control given an id in between is
    // checked too and needs its place in the expected sets. The progress bar takes no input and is
    // left out.
    for (int id = kStartId; id <= kLoadId; ++id) {
        if (id == kProgressBarId) continue;
        EXPECT_EQ(::IsWindowEnabled(Child(static_cast<ControlId>(id))) != FALSE,
                  GetParam().enabled.contains(id))
            << "control " << id;
    }
    EXPECT_EQ(StatusText(), GetParam().status);
}

// Stop and Save are off in both states. The default pair adds Auto, the position slider and both
// offsets to what is already enabled without it. The lambda makes each state's name part of the
// test name, so names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Pairs, StartStateTest,
    ::testing::Values(
        StartState{"NoPair", 0, {kStartId, kLoadId, kLoopId, kWriteIntervalId, kReadIntervalId}, "No File"},
        StartState{"DefaultPair",
                   250,
                   {kStartId, kAutoId, kLoadId, kLoopId, kWriteIntervalId, kReadIntervalId, kAutoPositionId,
                    kOffsetXId, kOffsetYId},
                   "Default[default.stp]"}),
    [](const auto& info) { return std::string(info.param.name); });

// Sample positions count from 0, so 250 samples give 249 steps and a last position of 249. The
// offsets reach half the screen either way.
TEST_F(Win32WindowTest, StartUpSetsTheRangesFromThePairAndTheScreen) {
    CreateWithDefaultPair(250);
    EXPECT_EQ(TextOf(Child(kLabelStepId)), "249 Steps");
    const SCROLLINFO position = Shown(kAutoPositionId);
    EXPECT_EQ(position.nMin, 0);
    EXPECT_EQ(position.nMax, 249);
    const SCROLLINFO offset_x = Shown(kOffsetXId);
    EXPECT_EQ(offset_x.nMin, -512);
    EXPECT_EQ(offset_x.nMax, 512);
    EXPECT_EQ(offset_x.nPos, 0);
    const SCROLLINFO offset_y = Shown(kOffsetYId);
    EXPECT_EQ(offset_y.nMin, -384);
    EXPECT_EQ(offset_y.nMax, 384);
    // A page larger than 1 would make the scroll bar stop short of nMax, and the last offsets
    // could not be reached.
    EXPECT_EQ(offset_y.nPage, 0U);
}

// The rule the engine relies on: a new range that moves the position is a
// change, reported before the call returns; the bar shows it.
TEST_F(Win32WindowTest, ANewRangeThatMovesThePositionReportsTheChange) {
    CreateWithDefaultPair(250);
    Scroll(kAutoPositionId, SB_RIGHT);
    ASSERT_EQ(form_->SliderPosition(Slider::AutoPosition), 249);
    // Sample i lies at (i, 2 i) and both offsets are 0, so position 249 places the pointer at
    // (249, 498).
    ASSERT_EQ(Placements().back(),
              (DesktopAction{DesktopAction::Kind::Placement, PointerEvent{Pixel{249, 498}}}));

    // The position 249 no longer fits and becomes 99, whose sample is (99, 198). No message is
    // pumped before the checks, so the report has to come from inside this call.
    form_->SetSliderMax(Slider::AutoPosition, 99);

    EXPECT_EQ(form_->SliderPosition(Slider::AutoPosition), 99);
    EXPECT_EQ(Placements().back(),
              (DesktopAction{DesktopAction::Kind::Placement, PointerEvent{Pixel{99, 198}}}));
    EXPECT_EQ(Shown(kAutoPositionId).nPos, 99);
    EXPECT_EQ(Shown(kAutoPositionId).nMax, 99);

    // Raising the maximum from 99 to 150 leaves the position at 99, so the number of placements
    // must not grow.
    const std::size_t placed = Placements().size();
    form_->SetSliderMax(Slider::AutoPosition, 150);
    EXPECT_EQ(Placements().size(), placed) << "a range that keeps the position is no change";
    EXPECT_EQ(Shown(kAutoPositionId).nMax, 150);
}

struct ScrollCase {
    const char* name;
    int request;
    // The position after one request, counted from the 20 a new window starts with.
    int expected;
};

void PrintTo(const ScrollCase& scroll, std::ostream* out) { *out << scroll.name; }

class ScrollRequestTest : public Win32WindowTest, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(ScrollRequestTest, MovesTheWriteIntervalAndItsLabel) {
    Create();
    Scroll(kWriteIntervalId, GetParam().request);
    EXPECT_EQ(form_->SliderPosition(Slider::WriteInterval), GetParam().expected);
    EXPECT_EQ(Shown(kWriteIntervalId).nPos, GetParam().expected);
    EXPECT_EQ(TextOf(Child(kWriteTitleId)), "Write : " + std::to_string(GetParam().expected) + "ms");
}

// Line and page requests both move by 1 from 20, the two ends are 5 and 100, and the end-of-scroll
// request leaves 20 as it is.
INSTANTIATE_TEST_SUITE_P(
    Requests, ScrollRequestTest,
    ::testing::Values(ScrollCase{"LineRight", SB_LINERIGHT, 21}, ScrollCase{"LineLeft", SB_LINELEFT, 19},
                      ScrollCase{"PageRight", SB_PAGERIGHT, 21}, ScrollCase{"PageLeft", SB_PAGELEFT, 19},
                      ScrollCase{"ToTheLeftEnd", SB_LEFT, 5}, ScrollCase{"ToTheRightEnd", SB_RIGHT, 100},
                      ScrollCase{"EndOfScrollIsNoMove", SB_ENDSCROLL, 20}),
    [](const auto& info) { return std::string(info.param.name); });

// A change moves by the step already in force and only then sets the next one from the keys held.
// With Control down the first arrow goes from 0 to 1 and sets a step of 10, so the second goes
// from 1 to 11 although the key is up again.
TEST_F(Win32WindowTest, ModifiersHeldAtAPositionChangeSetTheNextArrowStep) {
    CreateWithDefaultPair(2000);
    desktop_.SetKey(Key::Control, true);
    Scroll(kAutoPositionId, SB_LINERIGHT);
    EXPECT_EQ(form_->SliderPosition(Slider::AutoPosition), 1) << "the step in force before the change";
    desktop_.SetKey(Key::Control, false);
    Scroll(kAutoPositionId, SB_LINERIGHT);
    EXPECT_EQ(form_->SliderPosition(Slider::AutoPosition), 11);
    Scroll(kAutoPositionId, SB_PAGERIGHT);
    EXPECT_EQ(form_->SliderPosition(Slider::AutoPosition), 12) << "the large change stays 1";
}

TEST_F(Win32WindowTest, ProgressBarFollowsThePanel) {
    Create();
    form_->SetProgressMax(60);
    form_->SetProgressPosition(40);
    // Read from the control itself, so the test also sees a maximum the form noted but did not
    // pass on.
    PBRANGE range{};
    ::SendMessageW(Child(kProgressBarId), PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
    EXPECT_EQ(range.iLow, 0);
    EXPECT_EQ(range.iHigh, 60);
    EXPECT_EQ(form_->ProgressPosition(), 40);
}

TEST_F(Win32WindowTest, StatusBarHasOnePartAcrossTheWholeBar) {
    Create();
    int parts[4] = {};
    EXPECT_EQ(::SendMessageW(Child(kStatusBarId), SB_GETPARTS, 4, reinterpret_cast<LPARAM>(parts)), 1);
    // A right edge of -1 means that the part runs to the end of the bar.
    EXPECT_EQ(parts[0], -1);
}

TEST_F(Win32WindowTest, LoopCheckBoxIsReadByThePanel) {
    Create();
    EXPECT_FALSE(form_->LoopChecked());
    ::SendMessageW(Child(kLoopId), BM_SETCHECK, BST_CHECKED, 0);
    // BM_SETCHECK changes the mark without a click notification, so the form has to ask the box
    // for its state and cannot rely on having seen a click.
    EXPECT_TRUE(form_->LoopChecked());
}

// The poster is joined before the first check, so an empty list shows that posting only queues the
// tasks. They run during Pump on this thread, which is why the two vectors need no lock.
TEST_F(Win32WindowTest, PostedTasksRunOnTheWindowThreadInOrderWhenItPumps) {
    Create();
    std::vector<int> ran;
    std::vector<std::thread::id> threads;
    std::thread poster([&] {
        for (int i = 0; i < 3; ++i) {
            form_->PostToWindowThread([&ran, &threads, i] {
                ran.push_back(i);
                threads.push_back(std::this_thread::get_id());
            });
        }
    });
    poster.join();
    EXPECT_TRUE(ran.empty());
    Pump();
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
    for (const auto& thread : threads) EXPECT_EQ(thread, std::this_thread::get_id());
}

TEST_F(Win32WindowTest, TasksStillQueuedWhenTheWindowGoesAreDropped) {
    Create();
    // The task holds a second reference. A count of 1 at the end shows that the dropped task was
    // destroyed along with its capture, and not merely left unrun.
    auto ran = std::make_shared<bool>(false);
    form_->PostToWindowThread([ran] { *ran = true; });
    form_.reset();
    Pump();
    EXPECT_FALSE(*ran);
    EXPECT_EQ(ran.use_count(), 1);
}

// Answers every box and file dialog the window opens once it has been up for
// a while, from a thread timer that the box's own message loop dispatches,
// and keeps their captions. The wait lets timers the window left running (a
// held scroll bar's repeat) show what they do while a box is open.
class ModalAnswerer {
public:
    // The timer belongs to the thread and not to a window, and its callback receives no user data.
    // It finds the object through active_, so only one answerer may exist at a time.
    ModalAnswerer() {
        active_ = this;
        timer_ = ::SetTimer(nullptr, 0, 20, &ModalAnswerer::Answer);
    }
    // The timer goes first because the work it starts reads active_.
    ~ModalAnswerer() {
        ::KillTimer(nullptr, timer_);
        active_ = nullptr;
    }
    // A copy would kill the same timer a second time, and active_ could name only one of the two.
    ModalAnswerer(const ModalAnswerer&) = delete;
    ModalAnswerer& operator=(const ModalAnswerer&) = delete;

    const std::vector<std::string>& Captions() const { return captions_; }

private:
    static constexpr DWORD kAnswerAfterMs = 400;

    // Looks at one top-level window of the thread and returns TRUE in each case, so the
    // enumeration goes on and several open boxes are all handled. "#32770" is the window class of
    // standard dialogs and message boxes.
    static BOOL CALLBACK CancelIfModal(HWND window, LPARAM) {
        wchar_t name[16] = {};
        ::GetClassNameW(window, name, 16);
        if (!::IsWindowVisible(window) || ::lstrcmpW(name, L"#32770") != 0) return TRUE;
        auto& seen = active_->first_seen_;
        // try_emplace keeps the time of the first sighting and ignores later ones. A box first
        // seen at tick 1000 is answered by the first timer call at 1400 or later.
        const auto first = seen.try_emplace(window, ::GetTickCount()).first->second;
        if (::GetTickCount() - first < kAnswerAfterMs || active_->answered_.contains(window)) return TRUE;
        // The cancel is posted, so the box can still be open at the next timer call. This entry
        // keeps its caption from being recorded twice.
        active_->answered_.insert(window);
        std::wstring caption(256, L'\0');
        caption.resize(static_cast<std::size_t>(::GetWindowTextW(window, caption.data(), 256)));
        active_->captions_.push_back(Narrow(caption));
        ::PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
        return TRUE;
    }
    static void CALLBACK Answer(HWND, UINT, UINT_PTR, DWORD) {
        ::EnumThreadWindows(::GetCurrentThreadId(), &CancelIfModal, 0);
    }

    static inline ModalAnswerer* active_ = nullptr;
    UINT_PTR timer_ = 0;
    std::map<HWND, DWORD> first_seen_;
    std::set<HWND> answered_;
    std::vector<std::string> captions_;
};

// How a click reaches a button the window has disabled, or reaches it while a
// box or dialog of the window is open (which disables the window): the
// button's notification itself, a BM_CLICK message to the button (as
// automation tools send), or its mnemonic through the dialog keys.
enum class Delivery { kNotification, kButtonClickMessage, kMnemonic, kNotificationWhileABoxIsOpen };

struct LateClick {
    const char* name;
    ControlId button;
    Delivery delivery;
    // Clicked first, to reach the state where the button is offered (Save
    // needs a recording that stopped).
    std::vector<ControlId> clicked_before;
    // Timers running once clicked_before is done: 1 while a recording runs, otherwise 0.
    std::size_t timers_before;
    // Read only for Delivery::kMnemonic and left at 0 for the other deliveries.
    wchar_t mnemonic = 0;
};

void PrintTo(const LateClick& click, std::ostream* out) { *out << click.name; }

class LateClickTest : public Win32WindowTest, public ::testing::WithParamInterface<LateClick> {
protected:
    // Both notification deliveries end in Click; what sets them apart is which window the test
    // disabled beforehand. The closing pump runs whatever the click posted.
    void Deliver(ControlId id, Delivery delivery) {
        if (delivery == Delivery::kButtonClickMessage) {
            ::SendMessageW(Child(id), BM_CLICK, 0, 0);
        } else if (delivery == Delivery::kMnemonic) {
            // Alt with the letter, as the program's message loop hands it over.
            MSG key{form_->Handle(), WM_SYSCHAR, GetParam().mnemonic, LPARAM{1} << 29, 0, {}};
            ::IsDialogMessageW(form_->Handle(), &key);
        } else {
            Click(id);
        }
        Pump();
    }

    // The empty braces stand for the end-of-stream iterator, so the whole file is read. A file
    // that cannot be opened gives an empty string.
    std::string StepFileText() const {
        std::ifstream step_file("default.stp", std::ios::binary);
        return {std::istreambuf_iterator<char>(step_file), {}};
    }
};

TEST_P(LateClickTest, IsDroppedAndTheSameClickActsOnceOffered) {
    CreateWithDefaultPair(50);
    for (ControlId id : GetParam().clicked_before) Click(id);
    // Taken after the preparing clicks, so anything they wrote is not blamed on the late click.
    const std::string step_file = StepFileText();
    ModalAnswerer answerer;
    HWND button = Child(GetParam().button);
    // An open box disables the form and leaves the button enabled, and this case copies that. The
    // other deliveries disable the button and leave the form enabled.
    const bool box_open = GetParam().delivery == Delivery::kNotificationWhileABoxIsOpen;
    ::EnableWindow(button, box_open ? TRUE : FALSE);
    if (box_open) ::EnableWindow(form_->Handle(), FALSE);
    Deliver(GetParam().button, GetParam().delivery);
    // A click can show itself in three ways: another timer count, a box, or a changed step file.
    // None may appear here; front() is evaluated only if the check fails, when a caption exists.
    EXPECT_EQ(timers_.RunningCount(), GetParam().timers_before);
    EXPECT_TRUE(answerer.Captions().empty()) << answerer.Captions().front();
    EXPECT_EQ(StepFileText(), step_file) << "the default pair was written";

    ::EnableWindow(form_->Handle(), TRUE);
    ::EnableWindow(button, TRUE);
    // If this click opens a box, the box runs its own message loop until the answerer cancels it,
    // so the call still returns.
    Deliver(GetParam().button, GetParam().delivery);
    // One of the same three signs is enough. Start shows as a timer count going from 0 to 1, Stop
    // as one going from 1 to 0. Without this half, a delivery that never reached the button would
    // pass the first one.
    const bool acted = timers_.RunningCount() != GetParam().timers_before || !answerer.Captions().empty() ||
                       StepFileText() != step_file;
    EXPECT_TRUE(acted) << "the same click for the offered button did nothing";
}

// The Stop cases click Start first and so begin with one running timer. Save needs Start and then
// Stop, which brings the count back to 0. The mnemonics are the lower-case forms of the letters
// marked in the button texts.
INSTANTIATE_TEST_SUITE_P(
    EveryButton, LateClickTest,
    ::testing::Values(
        LateClick{"StartNotified", kStartId, Delivery::kNotification, {}, 0},
        LateClick{"StopNotified", kStopId, Delivery::kNotification, {kStartId}, 1},
        LateClick{"SaveNotified", kSaveId, Delivery::kNotification, {kStartId, kStopId}, 0},
        LateClick{"AutoNotified", kAutoId, Delivery::kNotification, {}, 0},
        LateClick{"LoadNotified", kLoadId, Delivery::kNotification, {}, 0},
        LateClick{"StartByButtonMessage", kStartId, Delivery::kButtonClickMessage, {}, 0},
        LateClick{"AutoByButtonMessage", kAutoId, Delivery::kButtonClickMessage, {}, 0},
        LateClick{"LoadByButtonMessage", kLoadId, Delivery::kButtonClickMessage, {}, 0},
        LateClick{"StartByMnemonic", kStartId, Delivery::kMnemonic, {}, 0, L'r'},
        LateClick{"StopByMnemonic", kStopId, Delivery::kMnemonic, {kStartId}, 1, L's'},
        LateClick{"AutoByMnemonic", kAutoId, Delivery::kMnemonic, {}, 0, L'a'},
        LateClick{"LoadByMnemonic", kLoadId, Delivery::kMnemonic, {}, 0, L'l'},
        LateClick{"StartWhileABoxIsOpen", kStartId, Delivery::kNotificationWhileABoxIsOpen, {}, 0},
        LateClick{"AutoWhileABoxIsOpen", kAutoId, Delivery::kNotificationWhileABoxIsOpen, {}, 0},
        LateClick{"LoadWhileABoxIsOpen", kLoadId, Delivery::kNotificationWhileABoxIsOpen, {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The same request is sent three times: with the slider disabled, with the form disabled as under
// an open box, and with both enabled. Only the last moves it, from 20 to 21, which shows that the
// request itself was valid.
TEST_F(Win32WindowTest, AScrollForADisabledSliderOrWhileABoxIsOpenIsDropped) {
    Create();
    HWND bar = Child(kWriteIntervalId);
    ::EnableWindow(bar, FALSE);
    Scroll(kWriteIntervalId, SB_LINERIGHT);
    EXPECT_EQ(form_->SliderPosition(Slider::WriteInterval), 20);
    ::EnableWindow(bar, TRUE);
    ::EnableWindow(form_->Handle(), FALSE);
    Scroll(kWriteIntervalId, SB_LINERIGHT);
    EXPECT_EQ(form_->SliderPosition(Slider::WriteInterval), 20);
    ::EnableWindow(form_->Handle(), TRUE);
    Scroll(kWriteIntervalId, SB_LINERIGHT);
    EXPECT_EQ(form_->SliderPosition(Slider::WriteInterval), 21);
}

// Kept outside the test because a timer callback receives no user data of its own.
HWND held_bar = nullptr;

void CALLBACK ReleaseHeldBar(HWND, UINT, UINT_PTR, DWORD) {
    ::PostMessageW(held_bar, WM_LBUTTONUP, 0, MAKELPARAM(1, 1));
}

// Every step of the held slider fails, since the trace file cannot be read.
// The scroll bar repeats its step on a timer until it sees the button come
// up, which here comes only after two seconds, long after the first box.
TEST_F(Win32WindowTest, HoldingTheStartSliderOnAFailingPreviewGivesOneBox) {
    std::ofstream("default.stp", std::ios::binary) << "50\r\n";
    // A directory under the trace file's name cannot be read as a file, while the step file still
    // announces 50 samples.
    std::filesystem::create_directory("default.trc");
    Create();
    HWND bar = Child(kAutoPositionId);
    RECT area{};
    ::GetClientRect(bar, &area);
    // Three pixels in from the right edge and halfway down, which is inside the right arrow.
    const LPARAM right_arrow = MAKELPARAM(area.right - 3, area.bottom / 2);
    ModalAnswerer answerer;
    held_bar = bar;
    const UINT_PTR release = ::SetTimer(nullptr, 0, 2000, &ReleaseHeldBar);
    // The scroll bar follows the press in a loop of its own, until the release
    // or until it loses the mouse.
    ::SendMessageW(bar, WM_LBUTTONDOWN, MK_LBUTTON, right_arrow);
    // Runs past the release at 2000 ms even if the press returned early, so any further box from a
    // repeated step would still open and be counted.
    PumpFor(3000);
    ::KillTimer(nullptr, release);
    // An ASSERT, because front() below needs at least one caption.
    ASSERT_EQ(answerer.Captions().size(), 1U);
    EXPECT_EQ(answerer.Captions().front(), "Vellumar10");
}

TEST_F(Win32WindowTest, ClosingWhileRecordingStopsTheTimer) {
    Create();
    Click(kStartId);
    ASSERT_EQ(timers_.RunningCount(), 1U);
    ::SendMessageW(form_->Handle(), WM_CLOSE, 0, 0);
    // Closing destroys the window within the send, while the form object lives on until the
    // fixture is torn down. The timer must therefore stop on the close and not in the destructor.
    EXPECT_FALSE(::IsWindow(form_->Handle()));
    EXPECT_EQ(timers_.RunningCount(), 0U);
}

TEST_F(Win32WindowTest, AControlDisabledWithTheFocusHandsItOn) {
    Create();
    ::SetFocus(Child(kStartId));
    ASSERT_EQ(::GetFocus(), Child(kStartId));
    // Starting disables the Start button. Focus left on a disabled control would swallow the
    // keyboard, so it has to move to the form or to an enabled control.
    Click(kStartId);
    HWND focus = ::GetFocus();
    EXPECT_NE(focus, Child(kStartId));
    EXPECT_TRUE(focus == form_->Handle() || ::IsWindowEnabled(focus));
    // Ends the recording, so no timer is left running when the fixture is torn down.
    Click(kStopId);
}

TEST_F(Win32WindowTest, TypingALowerCaseZAtTheWindowDrawsACaption) {
    Create();
    std::set<std::string> seen;
    for (int i = 0; i < 30; ++i) {
        ::SendMessageW(form_->Handle(), WM_CHAR, 'z', 0);
        const std::string caption = TextOf(form_->Handle());
        EXPECT_NE(std::find(kCaptions.begin(), kCaptions.end(), caption), kCaptions.end()) << caption;
        seen.insert(caption);
    }
    // One draw may repeat the caption before it, so the test asks only for more than one distinct
    // caption in 30 draws.
    EXPECT_GT(seen.size(), 1U);

    const std::string before = TextOf(form_->Handle());
    // The upper-case letter is among these, so the key is matched by its exact character.
    for (wchar_t other : {L'Z', L'a', L'1', L' '}) ::SendMessageW(form_->Handle(), WM_CHAR, other, 0);
    EXPECT_EQ(TextOf(form_->Handle()), before);
}

}  // namespace
}  // namespace vellumar
