#include <stdexcept>
#include <string>

#include "engine/button_transition.h"
#include "engine/control_snapshot.h"
#include "engine/handler.h"
#include "engine/wrapping_add.h"
#include "trace/trace_file_pair.h"
#include "trace/utf8_path.h"

namespace vellumar {

void Engine::ReadIntervalChange() {
    Handle([&] {
        const int position = panel_.SliderPosition(Slider::ReadInterval);
        read_timer_.SetInterval(position);
        panel_.SetText(Text::Read_title, "Read : " + std::to_string(position) + "ms");
    });
}

void Engine::AutoClick() {
    Handle([&] {
        const ControlSnapshot before(panel_, {Control::Start, Control::Stop, Control::Auto, Control::Loop,
                                              Control::Load, Control::Save, Control::WriteInterval,
                                              Control::ReadInterval, Control::AutoPosition});
        save_was_enabled_ = false;
        for (Control control : {Control::Start, Control::Stop, Control::Auto, Control::Loop, Control::Load}) {
            panel_.SetEnabled(control, false);
        }
        if (panel_.IsEnabled(Control::Save)) save_was_enabled_ = true;
        panel_.SetEnabled(Control::Save, false);
        for (Control control : {Control::WriteInterval, Control::ReadInterval, Control::AutoPosition}) {
            panel_.SetEnabled(control, false);
        }
        const int start = panel_.SliderPosition(Slider::AutoPosition);
        panel_.SetProgressPosition(start);
        panel_.SetProgressMax(static_cast<int>(step_count_));
        panel_.SetProgressPosition(start);
        try {
            FillPlayTable(Utf8Path(trace_file_name_), step_count_, play_table_);
        } catch (...) {
            before.Restore(panel_);
            throw;
        }
        play_index_ = static_cast<std::uint32_t>(start);
        loop_ = panel_.LoopChecked();
        progress_ = panel_.ProgressPosition();
        replay_finished_ = false;
        replaying_ = true;
        read_timer_.SetEnabled(true);
        if (read_timer_.StartFailed()) {
            read_timer_.SetEnabled(false);
            replaying_ = false;
            before.Restore(panel_);
            throw std::runtime_error("Replay could not start: the system refused to start the replay timer.");
        }
    });
}

// Timer thread.
void Engine::ReadTimerTimer() {
    if (replay_finished_.load(std::memory_order_relaxed)) return;
    if (play_index_ >= step_count_) {
        if (loop_) {
            play_index_ = 0;
            progress_ = 0;
            PostProgress();
        } else {
            FinishFromTick();
        }
        return;
    }
    if (desktop_.GetAsyncKeyState(VK_ESCAPE) < 0) {
        FinishFromTick();
        return;
    }
    ++progress_;
    PostProgress();
    const TracePoint& point = play_table_[play_index_];
    const std::int32_t nx = NormalisePixel(WrappingAdd(point.X, offset_x_.load(std::memory_order_relaxed)), desktop_.ScreenWidth());
    const std::int32_t ny = NormalisePixel(WrappingAdd(point.Y, offset_y_.load(std::memory_order_relaxed)), desktop_.ScreenHeight());
    if (const auto flags = TransitionFlags(play_buttons_, point.Buttons)) desktop_.mouse_event(*flags, nx, ny, 0, 0);
    play_buttons_ = point.Buttons;
    ++play_index_;
}

void Engine::PostProgress() {
    if (progress_post_pending_.exchange(true)) return;
    panel_.PostToWindowThread([this] {
        progress_post_pending_ = false;
        panel_.SetProgressPosition(progress_.load());
    });
}

void Engine::ReleaseButtons() {
    desktop_.mouse_event(MOUSEEVENTF_LEFTUP | MOUSEEVENTF_RIGHTUP, 0, 0, 0, 0);
    play_buttons_ = 0;
}

// The tick only releases the buttons and goes quiet; the timer is stopped on the
// window thread before any control is enabled again, so a new Auto can never
// meet a tick of the finished replay.
void Engine::FinishFromTick() {
    ReleaseButtons();
    replay_finished_ = true;
    panel_.PostToWindowThread([this] { FinishOnWindowThread(); });
}

void Engine::FinishOnWindowThread() {
    if (!replaying_) return;
    read_timer_.SetEnabled(false);
    replaying_ = false;
    panel_.SetProgressPosition(progress_.load());
    for (Control control : {Control::Start, Control::Auto, Control::Load}) panel_.SetEnabled(control, true);
    if (save_was_enabled_) {
        panel_.SetEnabled(Control::Save, true);
        save_was_enabled_ = false;
    }
    for (Control control : {Control::WriteInterval, Control::ReadInterval, Control::AutoPosition}) {
        panel_.SetEnabled(control, true);
    }
    panel_.SetEnabled(Control::Loop, true);
}

}  // namespace vellumar
