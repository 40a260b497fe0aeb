#include "cli/path_plot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "cli/svg_document.h"
#include "cli/text_format.h"
#include "trace/message_text.h"

namespace vellumar::cli {

namespace {

// A code outside 0 to 3 counts as no button, as info counts it.
std::int32_t ButtonsOf(const TracePoint& point) {
    return IsButtonCode(point.Buttons) ? point.Buttons : kNoButton;
}

struct Candidate {
    std::uint32_t index;
    bool forced;
};

class SampleFilter {
public:
    explicit SampleFilter(double min_step) : min_step_squared_(min_step * min_step) {}

    void Consider(std::uint32_t index, const TracePoint& point, bool last) {
        const std::int32_t buttons = ButtonsOf(point);
        const bool forced = kept_.empty() || last || buttons != buttons_;
        const double dx = static_cast<double>(point.X) - kept_x_;
        const double dy = static_cast<double>(point.Y) - kept_y_;
        buttons_ = buttons;
        if (!forced && dx * dx + dy * dy < min_step_squared_) return;
        kept_.push_back({index, forced});
        kept_x_ = point.X;
        kept_y_ = point.Y;
    }

    const std::vector<Candidate>& Kept() const { return kept_; }

private:
    double min_step_squared_;
    std::vector<Candidate> kept_;
    double kept_x_ = 0;
    double kept_y_ = 0;
    std::int32_t buttons_ = kNoButton;
};

std::vector<std::uint32_t> Thinned(const std::vector<Candidate>& kept, std::size_t max_points) {
    std::vector<std::uint32_t> samples;
    if (kept.size() <= max_points) {
        for (const Candidate& candidate : kept) samples.push_back(candidate.index);
        return samples;
    }
    const std::size_t forced = static_cast<std::size_t>(
        std::count_if(kept.begin(), kept.end(), [](const Candidate& c) { return c.forced; }));
    const std::size_t free = kept.size() - forced;
    const std::size_t budget = max_points > forced ? max_points - forced : 0;
    const std::size_t stride = budget == 0 ? free + 1 : (free + budget - 1) / budget;
    std::size_t free_seen = 0;
    for (const Candidate& candidate : kept) {
        if (candidate.forced) {
            samples.push_back(candidate.index);
        } else if (free_seen++ % stride == 0) {
            samples.push_back(candidate.index);
        }
    }
    return samples;
}

// Colours from the first sample to the last, dark enough on white to the end.
constexpr std::array<std::uint32_t, 5> kTimeColours = {0x0d0887, 0x6a00a8, 0xb12a90, 0xe16462, 0xf2844b};

std::string HexColour(std::uint32_t rgb) {
    char text[8];
    std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(rgb & 0xFFFFFF));
    return text;
}

std::string TimeColour(double t) {
    const double scaled = std::clamp(t, 0.0, 1.0) * (kTimeColours.size() - 1);
    const std::size_t low = std::min(static_cast<std::size_t>(scaled), kTimeColours.size() - 2);
    const double mix = scaled - static_cast<double>(low);
    std::uint32_t rgb = 0;
    for (const int shift : {16, 8, 0}) {
        const double from = (kTimeColours[low] >> shift) & 0xFF;
        const double to = (kTimeColours[low + 1] >> shift) & 0xFF;
        rgb |= static_cast<std::uint32_t>(std::lround(from + (to - from) * mix)) << shift;
    }
    return HexColour(rgb);
}

constexpr double kPlotWidth = 900;
constexpr double kPlotHeight = 680;
constexpr double kMargin = 20;
constexpr double kLegendWidth = 330;
constexpr double kLegendHeight = 410;
constexpr int kTimeBands = 48;
constexpr std::size_t kMaxPathPoints = 20'000;
constexpr const char* kLeftColour = "#000000";
constexpr const char* kRightColour = "#1a9850";

// Desktop pixels to picture units.
struct Placement {
    double min_x;
    double min_y;
    double scale;

    SvgPoint At(double x, double y) const {
        return {kMargin + (x - min_x) * scale, kMargin + (y - min_y) * scale};
    }
};

Placement PlacementFor(const PlayTable& table, const Outline& monitor, double& width, double& height) {
    double min_x = static_cast<double>(monitor.x);
    double min_y = static_cast<double>(monitor.y);
    double max_x = static_cast<double>(monitor.x + monitor.width);
    double max_y = static_cast<double>(monitor.y + monitor.height);
    const std::uint32_t stored =
        static_cast<std::uint32_t>(std::min<std::size_t>(table.StoredLines(), table.Count()));
    for (std::uint32_t i = 0; i < stored; ++i) {
        const TracePoint point = table.At(i);
        min_x = std::min(min_x, static_cast<double>(point.X));
        min_y = std::min(min_y, static_cast<double>(point.Y));
        max_x = std::max(max_x, static_cast<double>(point.X) + 1);
        max_y = std::max(max_y, static_cast<double>(point.Y) + 1);
    }
    if (stored < table.Count()) {
        min_x = std::min(min_x, 0.0);
        min_y = std::min(min_y, 0.0);
    }
    const double content_width = std::max(max_x - min_x, 1.0);
    const double content_height = std::max(max_y - min_y, 1.0);
    const double scale = std::min(kPlotWidth / content_width, kPlotHeight / content_height);
    width = content_width * scale;
    height = content_height * scale;
    return {min_x, min_y, scale};
}

// A press is drawn left of its sample and a release right of it, so a click
// where the pointer stands still shows both marks side by side.
constexpr double kMarkOffset = 6.5;

void DrawMark(SvgDocument& svg, SvgPoint at, bool right, bool press) {
    const char* colour = right ? kRightColour : kLeftColour;
    const char* fill = press ? colour : "#ffffff";
    const SvgPoint centre{at.x + (press ? -kMarkOffset : kMarkOffset), at.y};
    if (right) {
        svg.Rect(centre.x - 5.5, centre.y - 5.5, 11, 11, fill, colour);
    } else {
        svg.Circle(centre, 4.5, fill, colour);
    }
}

// The first sample in a ring, the last in a diamond around it: different
// shapes, so both show where the path ends where it began.
void DrawStart(SvgDocument& svg, SvgPoint at) { svg.Circle(at, 9, "none", TimeColour(0)); }

void DrawEnd(SvgDocument& svg, SvgPoint at) {
    constexpr double kReach = 13;
    svg.Polygon({{at.x, at.y - kReach}, {at.x + kReach, at.y}, {at.x, at.y + kReach}, {at.x - kReach, at.y}},
                "none", TimeColour(1));
}

struct ButtonChange {
    SvgPoint at;
    bool right;
    bool press;
};

void AddChanges(std::vector<ButtonChange>& changes, SvgPoint at, std::int32_t from, std::int32_t to) {
    for (const bool right : {false, true}) {
        const std::int32_t bit = right ? kRightButton : kLeftButton;
        if ((from & bit) != (to & bit)) changes.push_back({at, right, (to & bit) != 0});
    }
}

// One line of the path in the colour of its middle in time.
class PathLine {
public:
    PathLine(SvgDocument& svg, std::uint32_t count) : svg_(svg), last_index_(count > 1 ? count - 1 : 1) {}

    void Add(std::uint32_t index, SvgPoint at) {
        if (points_.empty()) first_index_ = index;
        points_.push_back(at);
        end_index_ = index;
    }
    // Draws what it holds, if that makes a line, and starts again at the
    // point it ended on, so the path has no gaps.
    void Draw() {
        if (points_.size() > 1) {
            const double middle = (static_cast<double>(first_index_) + end_index_) / 2 / last_index_;
            svg_.Polyline(points_, TimeColour(middle), 1.6);
        }
        if (!points_.empty()) {
            const SvgPoint end = points_.back();
            points_.assign(1, end);
            first_index_ = end_index_;
        }
    }

private:
    SvgDocument& svg_;
    const double last_index_;
    std::vector<SvgPoint> points_;
    std::uint32_t first_index_ = 0;
    std::uint32_t end_index_ = 0;
};

void DrawPath(SvgDocument& svg, const PlayTable& table, const std::vector<std::uint32_t>& samples,
              const Placement& placement) {
    const std::uint32_t count = table.Count();
    PathLine line(svg, count);
    int band = 0;
    std::vector<ButtonChange> changes;
    std::int32_t buttons = kNoButton;
    for (const std::uint32_t index : samples) {
        const TracePoint point = table.At(index);
        const SvgPoint at = placement.At(point.X, point.Y);
        line.Add(index, at);
        // A new colour every time band: a few dozen lines, not one a sample.
        const int sample_band = static_cast<int>(std::uint64_t{index} * kTimeBands / count);
        if (sample_band != band) {
            line.Draw();
            band = sample_band;
        }
        AddChanges(changes, at, buttons, ButtonsOf(point));
        buttons = ButtonsOf(point);
    }
    line.Draw();
    // The replay lets go of both buttons after the last sample.
    const TracePoint last = table.At(count - 1);
    AddChanges(changes, placement.At(last.X, last.Y), buttons, kNoButton);
    // The right button's squares first, so a left circle on the same sample
    // (both buttons changing at once) shows inside its square.
    for (const bool right : {true, false}) {
        for (const ButtonChange& change : changes) {
            if (change.right == right) DrawMark(svg, change.at, change.right, change.press);
        }
    }
    const TracePoint first = table.At(0);
    const SvgPoint start = placement.At(first.X, first.Y);
    DrawStart(svg, start);
    svg.Text({start.x + 11, start.y - 9}, "start", 12);
    const SvgPoint end = placement.At(last.X, last.Y);
    DrawEnd(svg, end);
    svg.Text({end.x + 14, end.y + 16}, "end", 12);
}

void DrawLegend(SvgDocument& svg, const PlotInput& input, std::size_t drawn, double left) {
    const std::uint32_t count = input.table->Count();
    const std::uint64_t length = std::uint64_t{count} * static_cast<std::uint64_t>(input.interval_ms);
    double y = kMargin + 16;
    svg.Text({left, y}, input.title, 16, TextAnchor::Start, true);
    y += 22;
    svg.Text({left, y},
             CountOf(count, "sample", "samples") + ", " + FormatLength(length) + " at " +
                 std::to_string(input.interval_ms) + " ms",
             13);
    if (drawn < count) {
        y += 18;
        svg.Text({left, y}, "drawn through " + WithThousandsSeparators(drawn) + " of them", 13);
    }
    y += 26;
    std::vector<GradientStop> stops;
    for (std::size_t i = 0; i < kTimeColours.size(); ++i) {
        stops.push_back({static_cast<double>(i) / (kTimeColours.size() - 1), HexColour(kTimeColours[i])});
    }
    svg.HorizontalGradient("time", stops);
    svg.Rect(left, y, 220, 12, "url(#time)", "none");
    y += 28;
    svg.Text({left, y}, "first sample", 12);
    svg.Text({left + 220, y}, "last, at " + FormatLength(length), 12, TextAnchor::End);
    const struct {
        bool right;
        bool press;
        const char* text;
    } marks[] = {{false, true, "left button pressed"},
                 {false, false, "left button released"},
                 {true, true, "right button pressed"},
                 {true, false, "right button released"}};
    for (const auto& mark : marks) {
        y += 24;
        DrawMark(svg, {left + 6 + (mark.press ? kMarkOffset : -kMarkOffset), y - 4}, mark.right, mark.press);
        svg.Text({left + 20, y}, mark.text, 13);
    }
    y += 18;
    svg.Text({left, y}, "presses left of their sample, releases right", 12);
    y += 24;
    DrawStart(svg, {left + 6, y - 4});
    svg.Text({left + 24, y}, "start, the first sample", 13);
    y += 28;
    DrawEnd(svg, {left + 6, y - 4});
    svg.Text({left + 24, y}, "end, the last sample", 13);
    y += 26;
    svg.Rect(left, y - 11, 12, 12, "none", "#808080", true);
    std::size_t line_start = 0;
    for (std::size_t line_end = 0; line_end != std::string::npos; line_start = line_end + 1) {
        line_end = input.monitor.legend.find('\n', line_start);
        svg.Text({left + 20, y}, input.monitor.legend.substr(line_start, line_end - line_start), 13);
        y += 17;
    }
}

}  // namespace

std::vector<std::uint32_t> PlottedSamples(const PlayTable& table, double min_step, std::size_t max_points) {
    const std::uint32_t count = table.Count();
    if (count == 0) return {};
    const std::uint32_t stored =
        static_cast<std::uint32_t>(std::min<std::size_t>(table.StoredLines(), count));
    SampleFilter filter(min_step);
    for (std::uint32_t i = 0; i < stored; ++i) filter.Consider(i, table.At(i), i + 1 == count);
    // The samples the file does not hold are all 0,0 with no button down:
    // their first and their last stand for them all.
    if (stored < count) {
        filter.Consider(stored, TracePoint{}, stored + 1 == count);
        if (stored + 1 < count) filter.Consider(count - 1, TracePoint{}, true);
    }
    return Thinned(filter.Kept(), max_points);
}

Plot DrawPlot(const PlotInput& input) {
    const PlayTable& table = *input.table;
    double plot_width = 0;
    double plot_height = 0;
    const Placement placement = PlacementFor(table, input.monitor, plot_width, plot_height);
    const double legend_left = kMargin + plot_width + 2 * kMargin;
    SvgDocument svg(legend_left + kLegendWidth, std::max(plot_height, kLegendHeight) + 2 * kMargin,
                    input.title);
    svg.Rect(0, 0, legend_left + kLegendWidth, std::max(plot_height, kLegendHeight) + 2 * kMargin, "#ffffff",
             "none");
    const SvgPoint corner =
        placement.At(static_cast<double>(input.monitor.x), static_cast<double>(input.monitor.y));
    svg.Rect(corner.x, corner.y, static_cast<double>(input.monitor.width) * placement.scale,
             static_cast<double>(input.monitor.height) * placement.scale, "#f4f4f8", "#808080", true);
    const std::vector<std::uint32_t> samples = PlottedSamples(table, 1.0 / placement.scale, kMaxPathPoints);
    DrawPath(svg, table, samples, placement);
    DrawLegend(svg, input, samples.size(), legend_left);
    return {svg.Finish(), samples.size()};
}

}  // namespace vellumar::cli
