#include <string>
#include <utility>

#include "engine/control_snapshot.h"
#include "engine/handler.h"
#include "engine/normalised_coordinates.h"
#include "engine/pair_names.h"
#include "trace/trace_file_pair.h"

namespace vellumar {

namespace {

const char* ButtonStateText(std::int32_t code) {
    switch (code) {
        case kLeftButton: return "Left Button is Down";
        case kRightButton: return "Right Button is Down";
        case kBothButtons: return "Both Left and Right Button";
        default: return "-----";
    }
}

}  // namespace

void Engine::WriteIntervalChange() {
    Handle([&] {
        const int position = panel_.SliderPosition(Slider::WriteInterval);
        core_.recorder().SetInterval(position);
        panel_.SetText(Text::Write_title, "Write : " + std::to_string(position) + "ms");
    });
}

void Engine::StartClick() {
    if (!Idle()) return;
    Handle([&] {
        const ControlSnapshot before(
            panel_, {Control::Start, Control::Stop, Control::Save, Control::Auto, Control::Load,
                     Control::WriteInterval, Control::ReadInterval, Control::AutoPosition});
        // Kept until the recording runs: a Start the system refuses leaves the
        // unsaved recording as it was.
        TraceLines previous_lines = std::exchange(trace_lines_, TraceLines());
        const std::uint32_t previous_count = std::exchange(step_count_, 0);
        panel_.SetEnabled(Control::Start, false);
        panel_.SetEnabled(Control::Stop, true);
        for (Control control : {Control::Save, Control::Auto, Control::Load, Control::WriteInterval,
                                Control::ReadInterval, Control::AutoPosition}) {
            panel_.SetEnabled(control, false);
        }
        recorder_labels_.Begin();
        try {
            core_.StartRecording({panel_.SliderPosition(Slider::WriteInterval), false}, *this);
        } catch (...) {
            trace_lines_ = std::move(previous_lines);
            step_count_ = previous_count;
            before.Restore(panel_);
            throw;
        }
        // An unsaved recording is discarded without a question.
        unsaved_recording_ = false;
    });
}

// Timer thread. No file work and no text here: the labels are formatted on
// the window thread from the values handed over.
void Engine::Take(const RecordedSample& sample) {
    trace_lines_.Append(sample.point);
    RecorderReading reading;
    reading.step = sample.index;
    reading.button_code = sample.point.Buttons;
    if (sample.position_read) {
        reading.has_position = true;
        reading.x = sample.point.X;
        reading.y = sample.point.Y;
    }
    const bool more_than_the_count = recorder_labels_.Store(reading);
    const bool due =
        more_than_the_count ? label_pace_.Due() : label_pace_.DueAfter(DisplayPace::kCountPeriod);
    if (due && recorder_labels_.ClaimRequest()) {
        panel_.PostToWindowThread([this] { TakeRecorderLabels(); });
    }
}

// Timer thread. The window records with its Stop button, never until Esc, so
// this is the desktop lost: the recording stops as by Stop, so what was
// recorded is written, and the error box says why.
void Engine::Finished(RecordingEnd) {
    panel_.PostToWindowThread([this] {
        if (core_.State() != Activity::Recording) return;
        StopClick();
        panel_.ShowError("The recording stopped: " + core_.recorder().Failure());
    });
}

void Engine::TakeRecorderLabels() {
    const auto taken = recorder_labels_.Take();
    if (!taken) return;
    const RecorderReading& reading = taken->reading;
    panel_.SetText(Text::Label_step, std::to_string(reading.step) + " Steps");
    // While the pointer rests only the count changes: the desktop is not
    // asked for its screen, and the other labels keep their texts.
    if (!taken->more_than_the_count) return;
    if (reading.has_position) {
        // Asked here, for the readings shown, rather than at every tick.
        const ScreenSize screen = core_.desktop().PrimaryScreen();
        panel_.SetText(Text::Label_x, "X : " + std::to_string(reading.x) + "(" +
                                          std::to_string(NormalisePixel(reading.x, screen.width)) + ")");
        panel_.SetText(Text::Label_y, "Y : " + std::to_string(reading.y) + "(" +
                                          std::to_string(NormalisePixel(reading.y, screen.height)) + ")");
    }
    panel_.SetText(Text::Label_buttonstate, ButtonStateText(reading.button_code));
}

void Engine::StopClick() {
    if (core_.State() != Activity::Recording || dialog_open_) return;
    Handle([&] {
        panel_.SetEnabled(Control::Start, true);
        panel_.SetEnabled(Control::Stop, false);
        for (Control control :
             {Control::Save, Control::Load, Control::WriteInterval, Control::ReadInterval}) {
            panel_.SetEnabled(control, true);
        }
        core_.StopRecording();
        step_count_ = trace_lines_.Count();
        unsaved_recording_ = true;
        // The last tick's request may still be queued; show its texts now so the
        // labels describe the recording that was just written.
        TakeRecorderLabels();
        WritePair(trace_lines_, step_count_, kDefaultTraceName, kDefaultStepName);
        panel_.SetEnabled(Control::Auto, HasSamples());
        panel_.SetEnabled(Control::AutoPosition, HasSamples());
        // The new recording is current before the new range can move the start
        // slider, so its preview shows the new recording's sample and not that
        // index of a pair loaded earlier.
        trace_file_name_ = kDefaultTraceName;
        step_file_name_ = kDefaultStepName;
        ShowLastSampleIndex();
        ShowStatus("Default[default.trc]");
        panel_.SetEnabled(Control::Offset_x, true);
        panel_.SetEnabled(Control::Offset_y, true);
    });
}

}  // namespace vellumar
