/*
 * Builds the window and its controls, and carries out on them what the engine asks through the
 * Panel interface. Requests name a control, text or slider; PartOf turns that into a part, whose
 * number indexes children_ and sliders_. Slider changes travel the other way, through the
 * callbacks set in ConnectControls. Positions, check marks and enabled states are read back from
 * the controls or slider models, so the form keeps no copy of its own.
 */
#include "app_win32/main_window.h"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app_win32/child_windows.h"
#include "app_win32/file_dialog.h"
#include "app_win32/hint_tips.h"
#include "app_win32/resource.h"
#include "app_win32/wide_text.h"
#include "app_win32/window_font.h"

#include "app_win32/windows_api.h"

namespace vellumar {

namespace {

// Without a sizing border the user cannot resize the window, which suits the layout's fixed
// rectangles. Both styles go to AdjustWindowRectEx and CreateWindowExW alike, or the client area
// would miss the panel's size.
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kWindowExStyle = 0;
// The application's title names the window class and heads the error box.
constexpr wchar_t kWindowClass[] = L"Vellumar10";
constexpr wchar_t kApplicationTitle[] = L"Vellumar10";

void RegisterWindowClass(HINSTANCE instance, WNDPROC procedure) {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = procedure;
    window_class.hInstance = instance;
    window_class.hIcon = ::LoadIconW(instance, MAKEINTRESOURCEW(IDI_VELLUMAR10));
    window_class.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    // The system expects a colour index plus one here, so that colour 0 differs from a null brush.
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    window_class.lpszClassName = kWindowClass;
    // A class left registered by an earlier form in the same process is reused.
    if (::RegisterClassExW(&window_class) == 0 && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        throw std::runtime_error("Cannot register the window class");
    }
}

}  // namespace

// WindowProc already sets window_ at WM_NCCREATE, so messages sent during CreateWindowExW find a
// usable handle. The wake-up lambda reads window_ at each post, not when it is built.
TForm1::TForm1(HINSTANCE instance, Desktop& desktop, TimerService& timers, ReplayLock* replay_lock)
    : instance_(instance), posted_([this] { return ::PostMessageW(window_, kRunPostedMessage, 0, 0) != 0; }) {
    RegisterWindowClass(instance, &TForm1::WindowProc);
    // Starts as the wanted client area and grows outwards to the whole window. With 3-pixel
    // borders and a 23-pixel caption it would become {-3, -26, width + 3, height + 3}, hence the
    // subtractions below.
    RECT frame{0, 0, kPanelWidth, kPanelHeight};
    ::AdjustWindowRectEx(&frame, kWindowStyle, FALSE, kWindowExStyle);
    window_ = ::CreateWindowExW(kWindowExStyle, kWindowClass, Widen(kFormCaption).c_str(), kWindowStyle,
                                CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
                                frame.bottom - frame.top, nullptr, nullptr, instance, this);
    if (window_ == nullptr) throw std::runtime_error("Cannot create the window");
    // No destructor runs for a half-made window: it goes here, before the
    // object its messages would reach.
    try {
        font_ = MakeWindowFont();
        CreateControls();
        // The engine comes after the controls it works on and before ConnectControls, whose
        // callbacks refer to it. FormCreate runs last, when both directions work.
        engine_ = std::make_unique<Engine>(*this, desktop, timers, replay_lock);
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
    // Closing by the user has usually destroyed the window already. Otherwise it goes now, while
    // engine_ still exists for OnDestroy to stop, and before the fonts its controls draw with.
    if (::IsWindow(window_)) ::DestroyWindow(window_);
    if (narrow_font_ != nullptr) ::DeleteObject(narrow_font_);
    ::DeleteObject(font_);
}

// Children are created in the layout's order, which puts the tab stops in tab
// order.
void TForm1::CreateControls() {
    std::vector<std::pair<HWND, int>> titles;
    for (const PartLayout& row : kPanelLayout) {
        HWND child = CreateChildWindow(window_, instance_, font_, row);
        const auto index = static_cast<std::size_t>(row.part);
        children_[index] = child;
        if (row.kind == PartKind::Slider) {
            sliders_[index] = std::make_unique<ScrollSlider>(child, row.minimum, row.maximum, row.position);
        }
        // A title is sized by its text, so the width the layout grants it is kept beside its
        // handle for NarrowToFit.
        if (row.kind == PartKind::Title) titles.emplace_back(child, row.rect.width);
    }
    narrow_font_ = NarrowToFit(font_, titles);
    // Needs every control in place: the hints look them up by identifier and take their
    // rectangles.
    CreateHintTips(window_, instance_);
}

void TForm1::ConnectControls() {
    Engine& engine = *engine_;
    SliderOf(Slider::ReadInterval).SetOnChange([&engine] { engine.ReadIntervalChange(); });
    SliderOf(Slider::WriteInterval).SetOnChange([&engine] { engine.WriteIntervalChange(); });
    SliderOf(Slider::AutoPosition).SetOnChange([&engine] { engine.AutoPositionChange(); });
    SliderOf(Slider::Offset_x).SetOnChange([&engine] { engine.Offset_xChange(); });
    SliderOf(Slider::Offset_y).SetOnChange([&engine] { engine.Offset_yChange(); });
}

// Only slider rows have an entry in sliders_, and there is no null check, so CreateControls must
// have run first.
ScrollSlider& TForm1::SliderOf(Slider slider) const {
    return *sliders_[static_cast<std::size_t>(PartOf(slider))];
}

// A control losing the keyboard focus with its enabled state hands it on, as
// the keyboard would otherwise be left on a control that ignores it.
void TForm1::SetEnabled(Control control, bool enabled) {
    HWND window = Child(PartOf(control));
    if (!enabled && ::GetFocus() == window) {
        // With no other control to go to, GetNextDlgTabItem can return the same one; the window
        // itself then takes the focus.
        HWND next = ::GetNextDlgTabItem(window_, window, FALSE);
        ::SetFocus(next != nullptr && next != window ? next : window_);
    }
    ::EnableWindow(window, enabled ? TRUE : FALSE);
}

// Tells the control's own state, which stays the same while an open box disables the whole window.
bool TForm1::IsEnabled(Control control) const { return ::IsWindowEnabled(Child(PartOf(control))) != FALSE; }

void TForm1::SetText(Text label, const std::string& text) {
    HWND window = Child(PartOf(label));
    ::SetWindowTextW(window, Widen(text).c_str());
    // Measures the text held by the control, so it has to follow SetWindowTextW.
    FitLabel(window);
}

void TForm1::SetStatus(const std::string& text) {
    ::SendMessageW(Child(Part::StatusBar1), SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(Widen(text).c_str()));
}

void TForm1::SetCaption(const std::string& text) { ::SetWindowTextW(window_, Widen(text).c_str()); }

int TForm1::SliderPosition(Slider slider) const { return SliderOf(slider).Position(); }

// A new limit can move the position, and then the engine's change handler runs before this call
// returns. The same holds for SetSliderMin.
void TForm1::SetSliderMax(Slider slider, int maximum) { SliderOf(slider).SetMaximum(maximum); }

void TForm1::SetSliderMin(Slider slider, int minimum) { SliderOf(slider).SetMinimum(minimum); }

void TForm1::SetSliderSmallChange(Slider slider, int step) { SliderOf(slider).SetSmallChange(step); }

bool TForm1::LoopChecked() const {
    // The box toggles itself when clicked, so its state is asked for here and OnCommand has no
    // case for it.
    return ::SendMessageW(Child(Part::Loop), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

int TForm1::ProgressPosition() const {
    return static_cast<int>(::SendMessageW(Child(Part::ProgressBar), PBM_GETPOS, 0, 0));
}

void TForm1::SetProgressPosition(int position) {
    ::SendMessageW(Child(Part::ProgressBar), PBM_SETPOS, position, 0);
}

void TForm1::SetProgressMax(int maximum) {
    HWND bar = Child(Part::ProgressBar);
    // PBM_SETRANGE32 sets both limits, so the current lower one is read first and passed back
    // unchanged.
    const auto minimum = static_cast<int>(::SendMessageW(bar, PBM_GETRANGE, TRUE, 0));
    ::SendMessageW(bar, PBM_SETRANGE32, minimum, maximum);
}

// The box runs its own message loop until it is closed, and tasks posted meanwhile still run, so
// the engine can be entered again before this returns.
void TForm1::ShowError(const std::string& message) {
    EndSliderPress();
    ::MessageBoxW(window_, Widen(message).c_str(), kApplicationTitle, MB_OK | MB_ICONERROR);
}

void TForm1::ShowMessage(const std::string& text, const std::string& caption) {
    EndSliderPress();
    ::MessageBoxW(window_, Widen(text).c_str(), Widen(caption).c_str(), MB_OK);
}

std::optional<std::string> TForm1::ExecuteSaveDialog(const std::string& last_name) {
    EndSliderPress();
    return RunFileDialog(window_, true, last_name);
}

std::optional<std::string> TForm1::ExecuteOpenDialog(const std::string& last_name) {
    EndSliderPress();
    return RunFileDialog(window_, false, last_name);
}

// Only queues the task, even when called on the window thread; it runs later, when the window
// handles kRunPostedMessage.
void TForm1::PostToWindowThread(std::function<void()> task) { posted_.Post(std::move(task)); }

}  // namespace vellumar
