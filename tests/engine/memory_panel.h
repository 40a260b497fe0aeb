#pragma once

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/panel.h"
#include "engine/panel_layout.h"
#include "engine/slider_model.h"

namespace vellumar::testing {

// A window held in memory, with the sliders' change rule of the real one. The
// test answers the dialogs in advance and runs posted tasks when it chooses.
class MemoryPanel final : public Panel {
public:
    MemoryPanel();

    // Slider changes are reported to this engine from now on.
    void Attach(Engine& engine);

    void SetEnabled(Control control, bool enabled) override;
    bool IsEnabled(Control control) const override { return enabled_.at(control); }
    void SetText(Text label, const std::string& text) override {
        texts_[label] = text;
        ++text_writes_[label];
    }
    void SetStatus(const std::string& text) override { status_ = text; }
    void SetCaption(const std::string& text) override { caption_ = text; }
    int SliderPosition(Slider slider) const override { return sliders_.at(slider).Position(); }
    void SetSliderMax(Slider slider, int maximum) override { sliders_.at(slider).SetMaximum(maximum); }
    void SetSliderMin(Slider slider, int minimum) override { sliders_.at(slider).SetMinimum(minimum); }
    void SetSliderSmallChange(Slider slider, int step) override { sliders_.at(slider).SetSmallChange(step); }
    bool LoopChecked() const override { return loop_checked_; }
    int ProgressPosition() const override { return progress_position_; }
    void SetProgressPosition(int position) override;
    void SetProgressMax(int maximum) override;
    void ShowError(const std::string& message) override { errors_.push_back(message); }
    void ShowMessage(const std::string& text, const std::string& caption) override {
        messages_.push_back(caption + ": " + text);
    }
    std::optional<std::string> ExecuteSaveDialog(const std::string& last_name) override;
    std::optional<std::string> ExecuteOpenDialog(const std::string& last_name) override;
    void PostToWindowThread(std::function<void()> task) override;

    // Test side.
    const std::string& TextOf(Text label) const { return texts_.at(label); }
    // How often a label's text was set, changed or not.
    int TextWrites(Text label) const {
        const auto found = text_writes_.find(label);
        return found == text_writes_.end() ? 0 : found->second;
    }
    const std::string& Status() const { return status_; }
    const std::string& Caption() const { return caption_; }
    const SliderModel& SliderOf(Slider slider) const { return sliders_.at(slider); }
    // Moves a slider as the user would, reporting the change.
    void MoveSlider(Slider slider, int position) { sliders_.at(slider).SetPosition(position); }
    void ArrowStep(Slider slider, int direction) { sliders_.at(slider).Step(direction); }
    void CheckLoop(bool checked) { loop_checked_ = checked; }
    int ProgressMax() const { return progress_max_; }
    // Every progress position shown, in order.
    const std::vector<int>& ProgressHistory() const { return progress_history_; }
    const std::vector<std::string>& Errors() const { return errors_; }
    const std::vector<std::string>& Messages() const { return messages_; }
    // The next dialog of that kind confirms this name, or cancels for nothing.
    void AnswerSaveDialog(std::optional<std::string> answer) { save_answer_ = std::move(answer); }
    void AnswerOpenDialog(std::optional<std::string> answer) { open_answer_ = std::move(answer); }
    // Runs action inside the next dialog, as input the window takes while it
    // is open.
    void WhileDialogOpen(std::function<void()> action) { while_dialog_open_ = std::move(action); }
    // The names the dialogs were opened at.
    const std::vector<std::string>& DialogStartNames() const { return dialog_start_names_; }
    // Called after every enabled-state change, to see what else holds at that
    // moment (for instance whether a timer still runs when a control comes back).
    void OnEnabledChange(std::function<void(Control, bool)> observer) {
        enabled_observer_ = std::move(observer);
    }
    // Runs the posted tasks (and those they post); returns how many ran.
    int RunPosted();
    std::size_t PendingPosts() const;
    std::vector<Control> EnabledControls() const;

private:
    std::map<Control, bool> enabled_;
    std::function<void(Control, bool)> enabled_observer_;
    std::map<Text, std::string> texts_;
    std::map<Text, int> text_writes_;
    std::map<Slider, SliderModel> sliders_;
    std::string status_;
    std::string caption_ = kFormCaption;
    bool loop_checked_ = false;
    int progress_position_ = 0;
    int progress_max_ = LayoutOf(Part::ProgressBar).maximum;
    std::vector<int> progress_history_;
    std::vector<std::string> errors_;
    std::vector<std::string> messages_;
    std::optional<std::string> save_answer_;
    std::optional<std::string> open_answer_;
    std::vector<std::string> dialog_start_names_;
    std::function<void()> while_dialog_open_;
    mutable std::mutex posted_mutex_;
    std::deque<std::function<void()>> posted_;
};

}  // namespace vellumar::testing
