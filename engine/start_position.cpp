#include <string>

#include "engine/handler.h"
#include "engine/wrapping_add.h"
#include "trace/trace_file_pair.h"
#include "trace/utf8_path.h"

namespace vellumar {

void Engine::SetUpOffsets() {
    const std::int32_t half_width = desktop_.ScreenWidth() / 2;
    const std::int32_t half_height = desktop_.ScreenHeight() / 2;
    panel_.SetSliderMax(Slider::Offset_x, half_width);
    panel_.SetSliderMin(Slider::Offset_x, -half_width);
    panel_.SetSliderMax(Slider::Offset_y, half_height);
    panel_.SetSliderMin(Slider::Offset_y, -half_height);
    Offset_xChange();
    Offset_yChange();
}

void Engine::Offset_xChange() {
    Handle([&] {
        offset_x_ = panel_.SliderPosition(Slider::Offset_x);
        panel_.SetText(Text::OffsetX_title, "Offset X: " + std::to_string(offset_x_.load()));
    });
}

void Engine::Offset_yChange() {
    Handle([&] {
        offset_y_ = panel_.SliderPosition(Slider::Offset_y);
        panel_.SetText(Text::OffsetY_title, "Offset Y: " + std::to_string(offset_y_.load()));
    });
}

void Engine::ChooseArrowStep() {
    const bool control = desktop_.GetAsyncKeyState(VK_CONTROL) < 0;
    const bool shift = desktop_.GetAsyncKeyState(VK_SHIFT) < 0;
    const int step = control ? (shift ? 1000 : 10) : (shift ? 100 : 1);
    panel_.SetSliderSmallChange(Slider::AutoPosition, step);
}

void Engine::AutoPositionChange() {
    Handle([&] {
        ChooseArrowStep();
        FillPlayTable(Utf8Path(trace_file_name_), step_count_, play_table_);
        const int position = panel_.SliderPosition(Slider::AutoPosition);
        // With no samples there is no record to show; the pointer stays put.
        if (position >= 0 && static_cast<std::size_t>(position) < play_table_.size()) {
            const TracePoint& point = play_table_[static_cast<std::size_t>(position)];
            cursor_valid_ = desktop_.SetCursorPos(WrappingAdd(point.X, offset_x_.load()),
                                                 WrappingAdd(point.Y, offset_y_.load()));
        }
        play_table_.assign(1, TracePoint{});
        play_table_.shrink_to_fit();
    });
}

}  // namespace vellumar
