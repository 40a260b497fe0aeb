#include "app_win32/main_window.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "app/hints.h"
#include "app_win32/resource.h"
#include "app_win32/wide_text.h"
#include "engine/interval_limits.h"

#include "app_win32/windows_api.h"

namespace vellumar {

namespace {

constexpr int kClientWidth = 250;
constexpr int kClientHeight = 323;
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kWindowExStyle = 0;
// The application's title names the window class and heads the error box.
constexpr wchar_t kWindowClass[] = L"Vellumar10";
constexpr wchar_t kApplicationTitle[] = L"Vellumar10";
// Asks the window thread to run the posted tasks.
constexpr UINT kRunPostedMessage = WM_APP;

constexpr std::array<std::pair<std::string_view, ControlId>, 10> kHintedControls = {{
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
}};

ControlId HintedControl(std::string_view name) {
    for (const auto& [control, id] : kHintedControls) {
        if (control == name) return id;
    }
    throw std::logic_error("no control named " + std::string(name));
}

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

// MS PGothic, 12 pixels high, which the window's layout is made for, or the
// system's message font at that height where it is missing (docs/behaviour.md,
// "The window's font").
HFONT MakeWindowFont() {
    for (const wchar_t* face : {L"ＭＳ Ｐゴシック", L"MS PGothic"}) {
        if (FontInstalled(face)) {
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

void RegisterWindowClass(HINSTANCE instance, WNDPROC procedure) {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = procedure;
    window_class.hInstance = instance;
    window_class.hIcon = ::LoadIconW(instance, MAKEINTRESOURCEW(IDI_VELLUMAR10));
    window_class.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    window_class.lpszClassName = kWindowClass;
    if (::RegisterClassExW(&window_class) == 0 && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        throw std::runtime_error("Cannot register the window class");
    }
}

std::wstring WindowText(HWND window) {
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(
        static_cast<std::size_t>(::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// The text's extent in the control's own font.
SIZE TextSize(HWND control) {
    const std::wstring text = WindowText(control);
    SIZE size{};
    HDC context = ::GetDC(control);
    HGDIOBJ previous =
        ::SelectObject(context, reinterpret_cast<HGDIOBJ>(::SendMessageW(control, WM_GETFONT, 0, 0)));
    ::GetTextExtentPoint32W(context, text.c_str(), static_cast<int>(text.size()), &size);
    ::SelectObject(context, previous);
    ::ReleaseDC(control, context);
    return size;
}

}  // namespace

TForm1::TForm1(HINSTANCE instance, Desktop& desktop, TimerService& timers)
    : instance_(instance), posted_([this] { return ::PostMessageW(window_, kRunPostedMessage, 0, 0) != 0; }) {
    RegisterWindowClass(instance, &TForm1::WindowProc);
    RECT frame{0, 0, kClientWidth, kClientHeight};
    ::AdjustWindowRectEx(&frame, kWindowStyle, FALSE, kWindowExStyle);
    window_ = ::CreateWindowExW(kWindowExStyle, kWindowClass, L"Form1", kWindowStyle, CW_USEDEFAULT,
                                CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top, nullptr,
                                nullptr, instance, this);
    if (window_ == nullptr) throw std::runtime_error("Cannot create the window");
    // No destructor runs for a half-made window: it goes here, before the
    // object its messages would reach.
    try {
        font_ = MakeWindowFont();
        CreateControls();
        engine_ = std::make_unique<Engine>(*this, desktop, timers);
        ConnectControls();
        engine_->FormCreate();
    } catch (...) {
        ::DestroyWindow(window_);
        if (narrow_font_ != nullptr) ::DeleteObject(narrow_font_);
        if (font_ != nullptr) ::DeleteObject(font_);
        throw;
    }
}

TForm1::~TForm1() {
    if (::IsWindow(window_)) ::DestroyWindow(window_);
    if (narrow_font_ != nullptr) ::DeleteObject(narrow_font_);
    ::DeleteObject(font_);
}

HWND TForm1::MakeChild(const wchar_t* window_class, ControlId id, DWORD style, int left, int top, int width,
                       int height, const char* text) {
    HWND child = ::CreateWindowExW(0, window_class, Widen(text).c_str(), WS_CHILD | WS_VISIBLE | style, left,
                                   top, width, height, window_,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
    if (child == nullptr) throw std::runtime_error("Cannot create a control of the window");
    ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    return child;
}

void TForm1::MakeLabel(ControlId id, int left, int top, const char* text) {
    FitLabel(MakeChild(L"STATIC", id, SS_LEFT | SS_NOPREFIX, left, top, 0, 0, text));
}

HWND TForm1::MakeButton(ControlId id, int left, int top, const char* text) {
    return MakeChild(L"BUTTON", id, WS_TABSTOP | BS_PUSHBUTTON, left, top, 91, 25, text);
}

std::unique_ptr<ScrollSlider> TForm1::MakeSlider(ControlId id, int left, int top, int minimum, int maximum,
                                                 int position) {
    HWND bar = MakeChild(L"SCROLLBAR", id, WS_TABSTOP | SBS_HORZ, left, top, 129, 16, "");
    return std::make_unique<ScrollSlider>(bar, minimum, maximum, position);
}

// Labels are as large as their text, so live texts are never clipped.
void TForm1::FitLabel(HWND label) const {
    const SIZE size = TextSize(label);
    ::SetWindowPos(label, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The control drew the new text at its old size; all of it is drawn anew.
    ::InvalidateRect(label, nullptr, TRUE);
}

// The fixed titles left of the sliders are laid out for MS PGothic;
// where the font at hand is wider they are narrowed to end before the slider
// instead of running under it.
void TForm1::NarrowToFit(std::initializer_list<ControlId> labels, int room) {
    const auto widest = [&] {
        LONG width = 0;
        for (ControlId id : labels) width = std::max(width, TextSize(::GetDlgItem(window_, id)).cx);
        return width;
    };
    LOGFONTW narrow{};
    ::GetObjectW(font_, sizeof narrow, &narrow);
    TEXTMETRICW metrics{};
    HDC context = ::GetDC(window_);
    HGDIOBJ previous = ::SelectObject(context, font_);
    ::GetTextMetricsW(context, &metrics);
    ::SelectObject(context, previous);
    ::ReleaseDC(window_, context);
    narrow.lfWidth = metrics.tmAveCharWidth;
    for (LONG width = widest(); width > room && narrow.lfWidth > 1; width = widest()) {
        narrow.lfWidth = std::min(narrow.lfWidth - 1, narrow.lfWidth * room / width);
        if (narrow_font_ != nullptr) ::DeleteObject(narrow_font_);
        narrow_font_ = ::CreateFontIndirectW(&narrow);
        for (ControlId id : labels) {
            ::SendMessageW(::GetDlgItem(window_, id), WM_SETFONT, reinterpret_cast<WPARAM>(narrow_font_),
                           FALSE);
        }
    }
    for (ControlId id : labels) FitLabel(::GetDlgItem(window_, id));
}

void TForm1::CreateControls() {
    MakeLabel(kLabelXId, 8, 16, "X : ");
    MakeLabel(kLabelYId, 8, 48, "Y :");
    MakeLabel(kLabelStepId, 8, 80, "0 Step");
    MakeLabel(kLabelButtonstateId, 8, 136, "-----");
    MakeLabel(kProgressTitleId, 8, 208, "Automove Progress");
    MakeLabel(kWriteTitleId, 8, 160, "Write_title");
    MakeLabel(kReadTitleId, 8, 184, "Read_title");
    MakeLabel(kPositionTitleId, 8, 232, "Automove Position");
    MakeLabel(kOffsetXTitleId, 8, 256, "OffsetX_title");
    MakeLabel(kOffsetYTitleId, 8, 280, "OffsetY_title");
    constexpr int kRoomLeftOfSliders = 112 - 8 - 2;
    NarrowToFit({kProgressTitleId, kPositionTitleId}, kRoomLeftOfSliders);

    start_ = MakeButton(kStartId, 152, 8, "Reset/Start(&R)");
    stop_ = MakeButton(kStopId, 152, 32, "Stop(&S)");
    save_ = MakeButton(kSaveId, 152, 104, "Save(&V)");
    auto_ = MakeButton(kAutoId, 152, 56, "Auto(&A)");
    progress_bar_ = MakeChild(PROGRESS_CLASSW, kProgressBarId, 0, 112, 208, 129, 16, "");
    ::SendMessageW(progress_bar_, PBM_SETRANGE32, 0, 100);
    read_interval_ =
        MakeSlider(kReadIntervalId, 112, 184, kMinIntervalMs, kMaxIntervalMs, kDefaultIntervalMs);
    write_interval_ =
        MakeSlider(kWriteIntervalId, 112, 160, kMinIntervalMs, kMaxIntervalMs, kDefaultIntervalMs);
    auto_position_ = MakeSlider(kAutoPositionId, 112, 232, 0, 100, 0);
    offset_x_ = MakeSlider(kOffsetXId, 112, 256, 0, 0, 0);
    offset_y_ = MakeSlider(kOffsetYId, 112, 280, 0, 0, 0);
    loop_ = MakeChild(L"BUTTON", kLoopId, WS_TABSTOP | BS_AUTOCHECKBOX, 192, 136, 49, 17, "Loop");
    load_ = MakeButton(kLoadId, 8, 104, "Load(&L)");

    // Placed by hand rather than docked, at the layout's height; its one part
    // takes the whole bar so that a chosen file name can be read in full.
    status_bar_ = MakeChild(STATUSCLASSNAMEW, kStatusBarId, CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER,
                            0, 304, kClientWidth, 19, "");
    int parts[] = {-1};
    ::SendMessageW(status_bar_, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(parts));

    AddHints();
}

// Each hint is registered twice: on the control, which sees the pointer while
// it is enabled, and on its rectangle of the window, which sees it while the
// control is disabled and the window gets the control's mouse messages.
void TForm1::AddHints() {
    tool_tips_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                   WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                                   CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr, instance_, nullptr);
    if (tool_tips_ == nullptr) throw std::runtime_error("Cannot create the hints of the window");
    // Long hints wrap instead of running across the screen.
    ::SendMessageW(tool_tips_, TTM_SETMAXTIPWIDTH, 0, 320);
    for (const Hint& hint : kHints) {
        const ControlId id = HintedControl(hint.control);
        HWND control = ::GetDlgItem(window_, id);
        std::wstring text = Widen(hint.text);

        TOOLINFOW on_control{};
        on_control.cbSize = sizeof on_control;
        on_control.uFlags = TTF_SUBCLASS | TTF_IDISHWND;
        on_control.hwnd = window_;
        on_control.uId = reinterpret_cast<UINT_PTR>(control);
        on_control.lpszText = text.data();
        ::SendMessageW(tool_tips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&on_control));

        TOOLINFOW on_window{};
        on_window.cbSize = sizeof on_window;
        on_window.uFlags = TTF_SUBCLASS;
        on_window.hwnd = window_;
        on_window.uId = static_cast<UINT_PTR>(id);
        ::GetWindowRect(control, &on_window.rect);
        ::MapWindowPoints(nullptr, window_, reinterpret_cast<::POINT*>(&on_window.rect), 2);
        on_window.lpszText = text.data();
        ::SendMessageW(tool_tips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&on_window));
    }
}

void TForm1::ConnectControls() {
    Engine& engine = *engine_;
    read_interval_->SetOnChange([&engine] { engine.ReadIntervalChange(); });
    write_interval_->SetOnChange([&engine] { engine.WriteIntervalChange(); });
    auto_position_->SetOnChange([&engine] { engine.AutoPositionChange(); });
    offset_x_->SetOnChange([&engine] { engine.Offset_xChange(); });
    offset_y_->SetOnChange([&engine] { engine.Offset_yChange(); });
}

HWND TForm1::Window(Control control) const {
    switch (control) {
        case Control::Start: return start_;
        case Control::Stop: return stop_;
        case Control::Save: return save_;
        case Control::Auto: return auto_;
        case Control::Load: return load_;
        case Control::Loop: return loop_;
        case Control::WriteInterval: return write_interval_->Handle();
        case Control::ReadInterval: return read_interval_->Handle();
        case Control::AutoPosition: return auto_position_->Handle();
        case Control::Offset_x: return offset_x_->Handle();
        case Control::Offset_y: return offset_y_->Handle();
    }
    return nullptr;
}

ScrollSlider& TForm1::SliderOf(Slider slider) {
    return const_cast<ScrollSlider&>(static_cast<const TForm1&>(*this).SliderOf(slider));
}

const ScrollSlider& TForm1::SliderOf(Slider slider) const {
    switch (slider) {
        case Slider::ReadInterval: return *read_interval_;
        case Slider::WriteInterval: return *write_interval_;
        case Slider::AutoPosition: return *auto_position_;
        case Slider::Offset_x: return *offset_x_;
        case Slider::Offset_y: return *offset_y_;
    }
    throw std::logic_error("no such slider");
}

HWND TForm1::Label(Text label) const {
    switch (label) {
        case Text::Label_x: return ::GetDlgItem(window_, kLabelXId);
        case Text::Label_y: return ::GetDlgItem(window_, kLabelYId);
        case Text::Label_step: return ::GetDlgItem(window_, kLabelStepId);
        case Text::Label_buttonstate: return ::GetDlgItem(window_, kLabelButtonstateId);
        case Text::Write_title: return ::GetDlgItem(window_, kWriteTitleId);
        case Text::Read_title: return ::GetDlgItem(window_, kReadTitleId);
        case Text::OffsetX_title: return ::GetDlgItem(window_, kOffsetXTitleId);
        case Text::OffsetY_title: return ::GetDlgItem(window_, kOffsetYTitleId);
    }
    return nullptr;
}

// A control losing the keyboard focus with its enabled state hands it on, as
// the keyboard would otherwise be left on a control that ignores it.
void TForm1::SetEnabled(Control control, bool enabled) {
    HWND window = Window(control);
    if (!enabled && ::GetFocus() == window) {
        HWND next = ::GetNextDlgTabItem(window_, window, FALSE);
        ::SetFocus(next != nullptr && next != window ? next : window_);
    }
    ::EnableWindow(window, enabled ? TRUE : FALSE);
}

bool TForm1::IsEnabled(Control control) const { return ::IsWindowEnabled(Window(control)) != FALSE; }

void TForm1::SetText(Text label, const std::string& text) {
    HWND window = Label(label);
    ::SetWindowTextW(window, Widen(text).c_str());
    FitLabel(window);
}

void TForm1::SetStatus(const std::string& text) {
    ::SendMessageW(status_bar_, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(Widen(text).c_str()));
}

void TForm1::SetCaption(const std::string& text) { ::SetWindowTextW(window_, Widen(text).c_str()); }

int TForm1::SliderPosition(Slider slider) const { return SliderOf(slider).Position(); }

void TForm1::SetSliderMax(Slider slider, int maximum) { SliderOf(slider).SetMaximum(maximum); }

void TForm1::SetSliderMin(Slider slider, int minimum) { SliderOf(slider).SetMinimum(minimum); }

void TForm1::SetSliderSmallChange(Slider slider, int step) { SliderOf(slider).SetSmallChange(step); }

bool TForm1::LoopChecked() const { return ::SendMessageW(loop_, BM_GETCHECK, 0, 0) == BST_CHECKED; }

int TForm1::ProgressPosition() const {
    return static_cast<int>(::SendMessageW(progress_bar_, PBM_GETPOS, 0, 0));
}

void TForm1::SetProgressPosition(int position) { ::SendMessageW(progress_bar_, PBM_SETPOS, position, 0); }

void TForm1::SetProgressMax(int maximum) {
    const auto minimum = static_cast<int>(::SendMessageW(progress_bar_, PBM_GETRANGE, TRUE, 0));
    ::SendMessageW(progress_bar_, PBM_SETRANGE32, minimum, maximum);
}

void TForm1::ShowError(const std::string& message) {
    EndSliderPress();
    ::MessageBoxW(window_, Widen(message).c_str(), kApplicationTitle, MB_OK | MB_ICONERROR);
}

void TForm1::ShowMessage(const std::string& text, const std::string& caption) {
    EndSliderPress();
    ::MessageBoxW(window_, Widen(text).c_str(), Widen(caption).c_str(), MB_OK);
}

// Neither dialog asks before overwriting or insists that the file exists, and
// neither changes the working folder, where the default pair lives.
std::optional<std::string> TForm1::RunFileDialog(bool save, const std::string& last_name) {
    EndSliderPress();
    static constexpr wchar_t kFilter[] = L"TraceLog(*.trc)\0*.trc\0";
    std::wstring name = Widen(last_name);
    name.resize(std::max<std::size_t>(name.size() + 1, 32768), L'\0');
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = window_;
    dialog.lpstrFilter = kFilter;
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = name.data();
    dialog.nMaxFile = static_cast<DWORD>(name.size());
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_NOCHANGEDIR;
    const BOOL confirmed = save ? ::GetSaveFileNameW(&dialog) : ::GetOpenFileNameW(&dialog);
    if (!confirmed) {
        const DWORD error = ::CommDlgExtendedError();
        if (error == 0) return std::nullopt;
        throw std::runtime_error("The file dialog failed (error " + std::to_string(error) + ")");
    }
    return Narrow(name.c_str());
}

std::optional<std::string> TForm1::ExecuteSaveDialog(const std::string& last_name) {
    return RunFileDialog(true, last_name);
}

std::optional<std::string> TForm1::ExecuteOpenDialog(const std::string& last_name) {
    return RunFileDialog(false, last_name);
}

void TForm1::PostToWindowThread(std::function<void()> task) { posted_.Post(std::move(task)); }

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
    for (ScrollSlider* slider : {read_interval_.get(), write_interval_.get(), auto_position_.get(),
                                 offset_x_.get(), offset_y_.get()}) {
        if (slider != nullptr && slider->Handle() == bar) return slider;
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
    if (!engine_) return;
    switch (id) {
        case kStartId: engine_->StartClick(); break;
        case kStopId: engine_->StopClick(); break;
        case kSaveId: engine_->SaveClick(); break;
        case kAutoId: engine_->AutoClick(); break;
        case kLoadId: engine_->LoadClick(); break;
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
