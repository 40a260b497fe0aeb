#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "trace/play_table.h"

namespace vellumar::cli {

// The samples a picture draws: the first and the last, every sample whose
// button code differs from the one before it (so no press or release is
// lost), and of the others those at least min_step pixels from the last one
// kept. Should that still be more than max_points, the others are thinned
// evenly until it is not (the button changes always stay). In order.
std::vector<std::uint32_t> PlottedSamples(const PlayTable& table, double min_step, std::size_t max_points);

// A rectangle of desktop pixels and what the legend calls it, in lines
// separated by '\n'.
struct Outline {
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::string legend;
};

struct PlotInput {
    const PlayTable* table = nullptr;
    // The picture's title: the trace file's name.
    std::string title;
    int interval_ms = 20;
    Outline monitor;
};

struct Plot {
    std::string svg;
    std::size_t drawn_samples = 0;
};

// The path of a recording with at least one sample, as an SVG picture: the
// line coloured from the first sample to the last, press and release marks
// for each button, the monitor's outline and a legend.
Plot DrawPlot(const PlotInput& input);

}  // namespace vellumar::cli
