/*
 * Connects the offset and start sliders to the replayer and the pointer. An offset change goes to
 * the replayer and into its title; a change of the start slider reads that one sample from the
 * trace file and previews it, shifted by both offsets. The handlers do their work inside Handle.
 */
#include <string>

#include "engine/handler.h"
#include "engine/offset_range.h"
#include "engine/wrapping_add.h"
#include "trace/trace_file_pair.h"
#include "trace/utf8_path.h"

namespace vellumar {

void Engine::SetUpOffsets() {
    const OffsetRange range = OffsetRangeFor(core_.desktop().PrimaryScreen());
    // The range is symmetric around zero: a range.x of 1920 allows -1920 to 1920.
    panel_.SetSliderMax(Slider::Offset_x, range.x);
    panel_.SetSliderMin(Slider::Offset_x, -range.x);
    panel_.SetSliderMax(Slider::Offset_y, range.y);
    panel_.SetSliderMin(Slider::Offset_y, -range.y);
    // Called directly so that the replayer and the titles are filled in even if the new ranges
    // moved neither slider.
    Offset_xChange();
    Offset_yChange();
}

void Engine::Offset_xChange() {
    Handle([&] {
        const int position = panel_.SliderPosition(Slider::Offset_x);
        core_.replayer().SetOffsetX(position);
        panel_.SetText(Text::OffsetX_title, "Offset X: " + std::to_string(position));
    });
}

void Engine::Offset_yChange() {
    Handle([&] {
        const int position = panel_.SliderPosition(Slider::Offset_y);
        core_.replayer().SetOffsetY(position);
        panel_.SetText(Text::OffsetY_title, "Offset Y: " + std::to_string(position));
    });
}

void Engine::ChooseArrowStep() {
    Desktop& desktop = core_.desktop();
    const bool control = desktop.KeyDown(Key::Control);
    const bool shift = desktop.KeyDown(Key::Shift);
    // Control multiplies the step by 10 and Shift by 100, so both together give 1000.
    const int step = control ? (shift ? 1000 : 10) : (shift ? 100 : 1);
    panel_.SetSliderSmallChange(Slider::AutoPosition, step);
}

// The file is read anew at every change, and only as far as the sample shown
// (docs/behaviour.md, "The preview reads the file at every step").
void Engine::AutoPositionChange() {
    // Outside idle the pointer is left alone and the file is not read.
    if (!Idle()) return;
    Handle([&] {
        ChooseArrowStep();
        const int position = panel_.SliderPosition(Slider::AutoPosition);
        // With no samples there is no record to show; the pointer stays put.
        if (position < 0 || static_cast<std::uint32_t>(position) >= step_count_) return;
        const TracePoint point =
            ReadSample(Utf8Path(trace_file_name_), step_count_, static_cast<std::uint32_t>(position));
        const int offset_x = panel_.SliderPosition(Slider::Offset_x);
        const int offset_y = panel_.SliderPosition(Slider::Offset_y);
        // A sample at X 100 with an offset of -30 is shown at 70.
        core_.Preview({WrappingAdd(point.X, offset_x), WrappingAdd(point.Y, offset_y)});
    });
}

}  // namespace vellumar
