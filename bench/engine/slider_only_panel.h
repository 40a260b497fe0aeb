/*
 * Gives an engine a window without drawing or dialogs, so a benchmark times the engine alone. The
 * benchmark writes position directly and then calls the engine, which can read it through
 * SliderPosition; what the engine sets on the window is dropped.
 */
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/panel.h"

namespace vellumar {

// A window that remembers the start slider's position and nothing else; the
// interval sliders read 20. An error box goes to on_error.
class SliderOnlyPanel final : public Panel {
public:
    void SetEnabled(Control, bool) override {}
    bool IsEnabled(Control) const override { return true; }
    void SetText(Text, const std::string&) override {}
    void SetStatus(const std::string&) override {}
    void SetCaption(const std::string&) override {}
    int SliderPosition(Slider slider) const override {
        return slider == Slider::AutoPosition ? position : 20;
    }
    void SetSliderMax(Slider, int) override {}
    void SetSliderMin(Slider, int) override {}
    void SetSliderSmallChange(Slider, int) override {}
    bool LoopChecked() const override { return false; }
    int ProgressPosition() const override { return 0; }
    void SetProgressPosition(int) override {}
    void SetProgressMax(int) override {}
    // on_error has to be set beforehand, as calling an empty std::function throws
    // std::bad_function_call.
    void ShowError(const std::string& message) override { on_error(message); }
    void ShowMessage(const std::string&, const std::string&) override {}
    std::optional<std::string> ExecuteSaveDialog(const std::string&) override { return std::nullopt; }
    std::optional<std::string> ExecuteOpenDialog(const std::string&) override { return std::nullopt; }
    // The function is discarded, not queued or run, so a benchmark can't wait for work posted this
    // way.
    void PostToWindowThread(std::function<void()>) override {}

    int position = 0;
    std::function<void(const std::string&)> on_error;
};

}  // namespace vellumar
