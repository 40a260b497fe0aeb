#pragma once

#include <cstdint>
#include <optional>

#include "platform/desktop.h"
#include "trace/play_table.h"

namespace vellumar::cli {

// The smallest rectangle holding every sample, corners included.
struct PixelBox {
    std::int32_t min_x = 0;
    std::int32_t min_y = 0;
    std::int32_t max_x = 0;
    std::int32_t max_y = 0;

    friend bool operator==(const PixelBox&, const PixelBox&) = default;
};

struct ButtonFigures {
    // Samples where the button goes down after a sample where it was up (or
    // at the first sample, since a replay starts with both buttons up).
    std::uint32_t presses = 0;
    // The longest run of samples with the button down.
    std::uint32_t longest_press = 0;

    friend bool operator==(const ButtonFigures&, const ButtonFigures&) = default;
};

// Samples whose button code is none of 0 to 3; they count as no button down.
struct UnknownCodes {
    std::uint32_t samples = 0;
    std::uint32_t first_index = 0;
    std::int32_t first_code = 0;

    friend bool operator==(const UnknownCodes&, const UnknownCodes&) = default;
};

struct TraceSummary {
    std::uint32_t samples = 0;
    // Lines the trace file holds of them; the others replay as 0,0 with no
    // button down.
    std::uint32_t stored_lines = 0;
    // Nothing for a recording without samples.
    std::optional<PixelBox> box;
    ButtonFigures left;
    ButtonFigures right;
    UnknownCodes unknown;
};

// The figures of every sample of the table, those beyond its stored lines
// included, without visiting those one by one.
TraceSummary Summarise(const PlayTable& table);

// A monitor's size, wide enough for any box of 32-bit pixels.
struct MonitorSize {
    std::int64_t width = 0;
    std::int64_t height = 0;

    friend bool operator==(const MonitorSize&, const MonitorSize&) = default;
};

// The smallest monitor with its top left at 0,0 that holds the box; nothing
// when a sample lies left of or above 0,0, where no such monitor reaches.
std::optional<MonitorSize> SmallestMonitor(const PixelBox& box);

// Whether every sample of the box lies on a primary monitor of that size.
bool FitsOn(const PixelBox& box, ScreenSize screen);

}  // namespace vellumar::cli
