#include <string>

#include "engine/control_snapshot.h"
#include "engine/handler.h"
#include "engine/stop_hint.h"
#include "trace/trace_file_pair.h"
#include "trace/utf8_path.h"

namespace vellumar {

void Engine::ReadIntervalChange() {
    Handle([&] {
        const int position = panel_.SliderPosition(Slider::ReadInterval);
        core_.replayer().SetInterval(position);
        panel_.SetText(Text::Read_title, "Read : " + std::to_string(position) + "ms");
    });
}

void Engine::AutoClick() {
    if (!Idle() || !HasSamples()) return;
    Handle([&] {
        const ControlSnapshot before(
            panel_, {Control::Start, Control::Stop, Control::Auto, Control::Loop, Control::Load,
                     Control::Save, Control::WriteInterval, Control::ReadInterval, Control::AutoPosition});
        for (Control control :
             {Control::Start, Control::Stop, Control::Auto, Control::Loop, Control::Load, Control::Save}) {
            panel_.SetEnabled(control, false);
        }
        for (Control control : {Control::WriteInterval, Control::ReadInterval, Control::AutoPosition}) {
            panel_.SetEnabled(control, false);
        }
        const int start = panel_.SliderPosition(Slider::AutoPosition);
        try {
            PlayTable table = ReadPlayTable(Utf8Path(trace_file_name_), step_count_);
            ReplayParameters parameters;
            parameters.interval_ms = panel_.SliderPosition(Slider::ReadInterval);
            parameters.start = static_cast<std::uint32_t>(start);
            parameters.passes = panel_.LoopChecked() ? 0 : 1;
            progress_ = parameters.start;
            core_.StartReplay(std::move(table), parameters, *this);
        } catch (...) {
            // A replay that cannot start leaves the window as it found it.
            before.Restore(panel_);
            throw;
        }
        // Shown once the replay runs: its ticks' progress reaches the window
        // only after this handler, in posting order.
        panel_.SetProgressPosition(start);
        panel_.SetProgressMax(static_cast<int>(step_count_));
        panel_.SetProgressPosition(start);
        if (const auto hint = StopHint()) panel_.SetStatus(*hint);
    });
}

// Timer thread.
void Engine::Progress(std::uint32_t position) {
    progress_.store(position, std::memory_order_relaxed);
    PostProgress();
}

// The last position reaches the window at the end in any case: the replay's
// end shows it (FinishOnWindowThread).
void Engine::PostProgress() {
    if (!progress_pace_.Due() || progress_post_pending_.exchange(true)) return;
    panel_.PostToWindowThread([this] {
        progress_post_pending_ = false;
        panel_.SetProgressPosition(static_cast<int>(progress_.load()));
    });
}

// Timer thread: the buttons are released already; the window thread stops
// the timer before any control is enabled again, so a new Auto can never meet
// a tick of the finished replay.
void Engine::Finished(ReplayEnd end, const std::string& failure) {
    panel_.PostToWindowThread([this, end, failure] {
        FinishOnWindowThread();
        if (end == ReplayEnd::Failed) panel_.ShowError("The replay stopped: " + failure);
    });
}

void Engine::FinishOnWindowThread() {
    if (core_.State() != Activity::Replaying) return;
    core_.StopReplay();
    panel_.SetProgressPosition(static_cast<int>(progress_.load()));
    RestoreAfterReplay();
}

std::optional<std::string> Engine::StopHint() {
    return vellumar::StopHint(core_.desktop().Abilities(), Activity::Replaying, FrontEnd::Window);
}

void Engine::RestoreAfterReplay() {
    if (StopHint()) panel_.SetStatus(status_);
    for (Control control : {Control::Start, Control::Auto, Control::Load}) panel_.SetEnabled(control, true);
    if (unsaved_recording_) panel_.SetEnabled(Control::Save, true);
    for (Control control : {Control::WriteInterval, Control::ReadInterval, Control::AutoPosition}) {
        panel_.SetEnabled(control, true);
    }
    panel_.SetEnabled(Control::Loop, LoopCanBeStopped());
}

}  // namespace vellumar
