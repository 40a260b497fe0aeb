#pragma once

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

#include "app_win32/posted_tasks.h"
#include "engine/engine.h"
#include "engine/panel.h"

// Both bring in windows.h, so they come after every other header of ours.
#include "app_win32/scroll_slider.h"
#include "app_win32/windows_api.h"

namespace vellumar {

// Child window identifiers; Start to Load come in tab order. None is IDOK or
// IDCANCEL: the dialog keys Enter and Esc send those, and they must not click
// a control.
enum ControlId : int {
    kStartId = 100,
    kStopId,
    kSaveId,
    kAutoId,
    kProgressBarId,
    kReadIntervalId,
    kWriteIntervalId,
    kAutoPositionId,
    kOffsetXId,
    kOffsetYId,
    kLoopId,
    kLoadId,
    kLabelXId,
    kLabelYId,
    kLabelStepId,
    kLabelButtonstateId,
    kProgressTitleId,
    kWriteTitleId,
    kReadTitleId,
    kPositionTitleId,
    kOffsetXTitleId,
    kOffsetYTitleId,
    kStatusBarId,
};

// The one window, on user32 and the common controls. It lays out the
// controls, turns their messages into the engine's handlers and carries out the
// engine's requests on them.
class TForm1 final : public Panel {
public:
    // Creates the window (hidden) and runs its creation (the engine's
    // FormCreate) before returning.
    TForm1(HINSTANCE instance, Desktop& desktop, TimerService& timers);
    ~TForm1() override;
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    HWND Handle() const { return window_; }
    const Engine& engine() const { return *engine_; }

    void SetEnabled(Control control, bool enabled) override;
    bool IsEnabled(Control control) const override;
    void SetText(Text label, const std::string& text) override;
    void SetStatus(const std::string& text) override;
    void SetCaption(const std::string& text) override;
    int SliderPosition(Slider slider) const override;
    void SetSliderMax(Slider slider, int maximum) override;
    void SetSliderMin(Slider slider, int minimum) override;
    void SetSliderSmallChange(Slider slider, int step) override;
    bool LoopChecked() const override;
    int ProgressPosition() const override;
    void SetProgressPosition(int position) override;
    void SetProgressMax(int maximum) override;
    void ShowError(const std::string& message) override;
    void ShowMessage(const std::string& text, const std::string& caption) override;
    std::optional<std::string> ExecuteSaveDialog(const std::string& last_name) override;
    std::optional<std::string> ExecuteOpenDialog(const std::string& last_name) override;
    void PostToWindowThread(std::function<void()> task) override;

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam);

    void CreateControls();
    void AddHints();
    void ConnectControls();
    HWND MakeChild(const wchar_t* window_class, ControlId id, DWORD style, int left, int top, int width,
                   int height, const char* text);
    void MakeLabel(ControlId id, int left, int top, const char* text);
    HWND MakeButton(ControlId id, int left, int top, const char* text);
    std::unique_ptr<ScrollSlider> MakeSlider(ControlId id, int left, int top, int minimum, int maximum,
                                             int position);
    void FitLabel(HWND label) const;
    void NarrowToFit(std::initializer_list<ControlId> labels, int room);

    ScrollSlider* SliderWithHandle(HWND bar) const;
    bool TakesInput(HWND control) const;
    void EndSliderPress();
    void OnCommand(int id);
    void OnActivate(bool active);
    void OnDestroy();

    HWND Window(Control control) const;
    ScrollSlider& SliderOf(Slider slider);
    const ScrollSlider& SliderOf(Slider slider) const;
    HWND Label(Text label) const;
    std::optional<std::string> RunFileDialog(bool save, const std::string& last_name);

    HINSTANCE instance_;
    HWND window_ = nullptr;
    HFONT font_ = nullptr;
    HFONT narrow_font_ = nullptr;
    HWND tool_tips_ = nullptr;
    HWND start_ = nullptr;
    HWND stop_ = nullptr;
    HWND save_ = nullptr;
    HWND auto_ = nullptr;
    HWND progress_bar_ = nullptr;
    std::unique_ptr<ScrollSlider> read_interval_;
    std::unique_ptr<ScrollSlider> write_interval_;
    std::unique_ptr<ScrollSlider> auto_position_;
    std::unique_ptr<ScrollSlider> offset_x_;
    std::unique_ptr<ScrollSlider> offset_y_;
    HWND loop_ = nullptr;
    HWND load_ = nullptr;
    HWND status_bar_ = nullptr;
    // Where the keyboard focus goes back to when the window is activated.
    HWND last_focus_ = nullptr;
    bool destroyed_ = false;

    PostedTasks posted_;
    std::unique_ptr<Engine> engine_;
};

}  // namespace vellumar
