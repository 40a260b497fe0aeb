#include "cli/trace_summary.h"

#include <algorithm>

namespace vellumar::cli {

namespace {

// Follows one button through the samples, which must be taken in order: down, down, up, down makes
// two presses, the longest of 2 samples.
class PressCounter {
public:
    void Take(bool down) {
        if (down) {
            if (!down_) ++figures_.presses;
            ++run_;
            // Updated at every down sample, so a press still held at the last one counts too.
            figures_.longest_press = std::max(figures_.longest_press, run_);
        } else {
            run_ = 0;
        }
        down_ = down;
    }
    const ButtonFigures& Figures() const { return figures_; }

private:
    ButtonFigures figures_;
    bool down_ = false;
    std::uint32_t run_ = 0;
};

void Include(std::optional<PixelBox>& box, std::int32_t x, std::int32_t y) {
    if (!box) {
        // The first point starts the box; starting from 0,0 would stretch it to a corner no sample
        // may have touched.
        box = PixelBox{x, y, x, y};
        return;
    }
    box->min_x = std::min(box->min_x, x);
    box->min_y = std::min(box->min_y, y);
    box->max_x = std::max(box->max_x, x);
    box->max_y = std::max(box->max_y, y);
}

}  // namespace

TraceSummary Summarise(const PlayTable& table) {
    TraceSummary summary;
    summary.samples = table.Count();
    summary.stored_lines =
        static_cast<std::uint32_t>(std::min<std::size_t>(table.StoredLines(), table.Count()));
    PressCounter left;
    PressCounter right;
    for (std::uint32_t i = 0; i < summary.stored_lines; ++i) {
        const TracePoint point = table.At(i);
        Include(summary.box, point.X, point.Y);
        std::int32_t code = point.Buttons;
        if (!IsButtonCode(code)) {
            if (summary.unknown.samples == 0) summary.unknown = {0, i, code};
            ++summary.unknown.samples;
            code = kNoButton;
        }
        left.Take((code & kLeftButton) != 0);
        right.Take((code & kRightButton) != 0);
    }
    // The samples the file does not hold are all 0,0 with no button down.
    if (summary.stored_lines < summary.samples) Include(summary.box, 0, 0);
    summary.left = left.Figures();
    summary.right = right.Figures();
    return summary;
}

std::optional<MonitorSize> SmallestMonitor(const PixelBox& box) {
    if (box.min_x < 0 || box.min_y < 0) return std::nullopt;
    // Pixels count from 0, so a max_x of 1919 needs a width of 1920. Widening before adding keeps
    // the largest 32-bit coordinate from overflowing.
    return MonitorSize{std::int64_t{box.max_x} + 1, std::int64_t{box.max_y} + 1};
}

bool FitsOn(const PixelBox& box, ScreenSize screen) {
    const std::optional<MonitorSize> needed = SmallestMonitor(box);
    return needed && needed->width <= screen.width && needed->height <= screen.height;
}

}  // namespace vellumar::cli
