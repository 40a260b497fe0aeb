/*
 * Plays the window for engine tests: what the engine sets through the Panel calls is kept in maps
 * and plain fields for the test to read back, and slider changes reach an engine only after
 * Attach. Dialog answers and the action run inside a dialog are used up by the next dialog. Only
 * the queue of posted tasks is guarded by a mutex, so tasks may be posted from a timer thread
 * while the thread playing the window runs them.
 */
#include "tests/engine/memory_panel.h"

#include <algorithm>
#include <utility>

namespace vellumar::testing {

MemoryPanel::MemoryPanel() {
    // Lookups such as IsEnabled use at(), which throws for a missing key, so each control needs
    // its entry from the start.
    for (Control control : {Control::Start, Control::Stop, Control::Save, Control::Auto, Control::Load,
                            Control::Loop, Control::WriteInterval, Control::ReadInterval,
                            Control::AutoPosition, Control::Offset_x, Control::Offset_y}) {
        enabled_[control] = true;
    }
    // Created as the windows are, from the layout.
    for (Text text : {Text::Label_x, Text::Label_y, Text::Label_step, Text::Label_buttonstate,
                      Text::Write_title, Text::Read_title, Text::OffsetX_title, Text::OffsetY_title}) {
        texts_[text] = LayoutOf(PartOf(text)).text;
    }
    for (Slider slider : {Slider::ReadInterval, Slider::WriteInterval, Slider::AutoPosition, Slider::Offset_x,
                          Slider::Offset_y}) {
        const PartLayout& row = LayoutOf(PartOf(slider));
        sliders_.emplace(slider, SliderModel(row.minimum, row.maximum, row.position));
    }
}

void MemoryPanel::Attach(Engine& engine) {
    // The callbacks keep a reference, so the engine must outlive later slider changes.
    sliders_.at(Slider::ReadInterval).SetOnChange([&engine](int) { engine.ReadIntervalChange(); });
    sliders_.at(Slider::WriteInterval).SetOnChange([&engine](int) { engine.WriteIntervalChange(); });
    sliders_.at(Slider::AutoPosition).SetOnChange([&engine](int) { engine.AutoPositionChange(); });
    sliders_.at(Slider::Offset_x).SetOnChange([&engine](int) { engine.Offset_xChange(); });
    sliders_.at(Slider::Offset_y).SetOnChange([&engine](int) { engine.Offset_yChange(); });
}

void MemoryPanel::SetEnabled(Control control, bool enabled) {
    enabled_[control] = enabled;
    // Runs after the map is written, so IsEnabled already gives the new value inside the observer.
    if (enabled_observer_) enabled_observer_(control, enabled);
}

void MemoryPanel::SetProgressPosition(int position) {
    progress_position_ = std::clamp(position, 0, progress_max_);
    // Repeats are dropped: with a maximum of 10, positions 3, 3, 12 and 15 leave 3, 10 in the
    // history.
    if (progress_history_.empty() || progress_history_.back() != progress_position_) {
        progress_history_.push_back(progress_position_);
    }
}

void MemoryPanel::SetProgressMax(int maximum) {
    // A negative maximum becomes 0, since std::clamp needs an upper bound no lower than its lower
    // one.
    progress_max_ = std::max(maximum, 0);
    SetProgressPosition(progress_position_);
}

std::optional<std::string> MemoryPanel::ExecuteSaveDialog(const std::string& last_name) {
    dialog_start_names_.push_back(last_name);
    // Taken out before it runs, so a dialog opened by the action does not run it again.
    if (auto action = std::exchange(while_dialog_open_, nullptr)) action();
    // Read after the action, which may therefore still set the answer.
    return std::exchange(save_answer_, std::nullopt);
}

std::optional<std::string> MemoryPanel::ExecuteOpenDialog(const std::string& last_name) {
    dialog_start_names_.push_back(last_name);
    if (auto action = std::exchange(while_dialog_open_, nullptr)) action();
    return std::exchange(open_answer_, std::nullopt);
}

void MemoryPanel::PostToWindowThread(std::function<void()> task) {
    std::lock_guard lock(posted_mutex_);
    posted_.push_back(std::move(task));
}

int MemoryPanel::RunPosted() {
    int ran = 0;
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard lock(posted_mutex_);
            if (posted_.empty()) return ran;
            task = std::move(posted_.front());
            posted_.pop_front();
        }
        // Runs with the mutex released, since a task that posts another would otherwise lock it
        // twice.
        task();
        ++ran;
    }
}

std::size_t MemoryPanel::PendingPosts() const {
    std::lock_guard lock(posted_mutex_);
    return posted_.size();
}

std::vector<Control> MemoryPanel::EnabledControls() const {
    std::vector<Control> enabled;
    // The map yields controls in the order of their enum values, which expected lists must follow.
    for (const auto& [control, on] : enabled_) {
        if (on) enabled.push_back(control);
    }
    return enabled;
}

}  // namespace vellumar::testing
