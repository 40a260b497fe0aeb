#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "app_win32/posted_tasks.h"
#include "engine/engine.h"
#include "engine/panel.h"
#include "engine/panel_layout.h"

// Both bring in windows.h, so they come after every other header of ours.
#include "app_win32/scroll_slider.h"
#include "app_win32/windows_api.h"

namespace vellumar {

// The one window, on user32 and the common controls. It builds its controls
// from the panel's layout (engine/panel_layout.h), turns their messages into
// the engine's handlers and carries out the engine's requests on them.
class TForm1 final : public Panel {
public:
    // Creates the window (hidden) and runs its creation (the engine's
    // FormCreate) before returning.
    // replay_lock as for Core.
    TForm1(HINSTANCE instance, Desktop& desktop, TimerService& timers, ReplayLock* replay_lock = nullptr);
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
    // Asks the window thread to run the posted tasks.
    static constexpr UINT kRunPostedMessage = WM_APP;

    // Creation (main_window.cpp).
    void CreateControls();
    void ConnectControls();
    HWND Child(Part part) const { return children_[static_cast<std::size_t>(part)]; }
    ScrollSlider& SliderOf(Slider slider) const;

    // Messages (main_window_messages.cpp).
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam);
    ScrollSlider* SliderWithHandle(HWND bar) const;
    bool TakesInput(HWND control) const;
    void EndSliderPress();
    void OnCommand(int id);
    void OnActivate(bool active);
    void OnDestroy();

    HINSTANCE instance_;
    HWND window_ = nullptr;
    HFONT font_ = nullptr;
    HFONT narrow_font_ = nullptr;
    std::array<HWND, kPartCount> children_{};
    // Filled for the sliders' parts only.
    std::array<std::unique_ptr<ScrollSlider>, kPartCount> sliders_;
    // Where the keyboard focus goes back to when the window is activated.
    HWND last_focus_ = nullptr;
    bool destroyed_ = false;

    PostedTasks posted_;
    std::unique_ptr<Engine> engine_;
};

}  // namespace vellumar
