#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "cli/path_plot.h"
#include "cli/svg_document.h"
#include "tests/cli/play_tables.h"

namespace vellumar::testing {

using namespace vellumar::cli;
namespace {

using testing::TableOf;

std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

TEST(PlottedSamples, KeepsFirstLastAndEveryButtonChange) {
    // Standing still with button changes in between: only the changes move nothing.
    const PlayTable table =
        TableOf({{5, 5, 0}, {5, 5, 0}, {5, 5, 1}, {5, 5, 1}, {5, 5, 3}, {5, 5, 0}, {5, 5, 0}});
    EXPECT_EQ(PlottedSamples(table, 1.0, 100), (std::vector<std::uint32_t>{0, 2, 4, 5, 6}));
}

TEST(PlottedSamples, DropsSamplesCloserThanTheStepToTheLastKept) {
    const PlayTable table =
        TableOf({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {9, 0, 0}, {10, 0, 0}});
    EXPECT_EQ(PlottedSamples(table, 2.5, 100), (std::vector<std::uint32_t>{0, 3, 5, 6}));
    EXPECT_EQ(PlottedSamples(table, 0.0, 100).size(), 7U);
}

TEST(PlottedSamples, ThinsEvenlyToTheLimitButKeepsButtonChanges) {
    std::vector<TracePoint> points;
    for (int i = 0; i < 10'000; ++i) points.push_back({i, i % 7, (i / 1000) % 2});
    const std::vector<std::uint32_t> samples = PlottedSamples(TableOf(points), 0.5, 500);
    EXPECT_LE(samples.size(), 500U);
    EXPECT_GE(samples.size(), 400U);
    for (const std::uint32_t change : {0U, 1000U, 2000U, 5000U, 9000U, 9999U}) {
        EXPECT_TRUE(std::binary_search(samples.begin(), samples.end(), change)) << change;
    }
    EXPECT_TRUE(std::is_sorted(samples.begin(), samples.end()));
}

TEST(PlottedSamples, SamplesTheFileDoesNotHoldAreOneJumpToTheOrigin) {
    const PlayTable table = TableOf({{100, 100, 1}, {200, 200, 1}}, 1'000'000);
    EXPECT_EQ(PlottedSamples(table, 1.0, 100), (std::vector<std::uint32_t>{0, 1, 2, 999'999}));
}

TEST(PlottedSamples, EmptyAndSingleSampleRecordings) {
    EXPECT_TRUE(PlottedSamples(PlayTable(), 1.0, 100).empty());
    EXPECT_EQ(PlottedSamples(TableOf({{3, 4, 0}}), 1.0, 100), (std::vector<std::uint32_t>{0}));
}

PlotInput InputFor(const PlayTable& table) {
    PlotInput input;
    input.table = &table;
    input.title = "run1.trc";
    input.interval_ms = 20;
    input.monitor = {0, 0, 1024, 768, "primary monitor, 1024 x 768"};
    return input;
}

TEST(DrawPlot, MarksEveryPressAndReleaseOfEachButton) {
    // Left down at 1, right down at 2, left up at 3; the right is let go by the
    // replay's end after the last sample.
    const PlayTable table = TableOf({{10, 10, 0}, {20, 20, 1}, {30, 30, 3}, {40, 40, 2}, {50, 50, 2}});
    const Plot plot = DrawPlot(InputFor(table));
    // Circles: two left marks, the start ring, and in the legend one per left
    // mark kind and the start ring.
    EXPECT_EQ(Occurrences(plot.svg, "<circle"), 2U + 1U + 2U + 1U);
    // The end's diamond, in the picture and in the legend.
    EXPECT_EQ(Occurrences(plot.svg, "<polygon"), 1U + 1U);
    // Squares of 11 units: two right marks and the two legend ones.
    EXPECT_EQ(Occurrences(plot.svg, "width=\"11\" height=\"11\""), 2U + 2U);
    EXPECT_EQ(plot.drawn_samples, 5U);
    // Each sample lies in a time band of its own: one line from each to the next.
    EXPECT_EQ(Occurrences(plot.svg, "<polyline"), 4U);
}

TEST(DrawPlot, AClickInPlaceShowsItsPressBesideItsRelease) {
    // Left down and up again at 20,20 without the pointer moving.
    const PlayTable table = TableOf({{10, 10, 0}, {20, 20, 1}, {20, 20, 0}, {40, 40, 0}});
    const std::string svg = DrawPlot(InputFor(table)).svg;
    const std::size_t press = svg.find("<circle");
    const std::size_t release = svg.find("<circle", press + 1);
    ASSERT_NE(release, std::string::npos) << svg;
    const auto centre_x = [&](std::size_t at) { return std::stod(svg.substr(svg.find("cx=\"", at) + 4)); };
    // Filled, then hollow, 13 units apart: neither covers the other.
    EXPECT_NE(svg.substr(press, 120).find("fill=\"#000000\""), std::string::npos) << svg.substr(press, 120);
    EXPECT_NE(svg.substr(release, 120).find("fill=\"#ffffff\""), std::string::npos)
        << svg.substr(release, 120);
    EXPECT_NEAR(centre_x(release) - centre_x(press), 13.0, 0.11);
}

TEST(DrawPlot, TitleAndLegendTextsAreEscaped) {
    const PlayTable table = TableOf({{10, 10, 0}, {20, 20, 0}});
    PlotInput input = InputFor(table);
    input.title = "a<b>&\"c'\x01\xff.trc";
    const Plot plot = DrawPlot(input);
    EXPECT_NE(plot.svg.find("<title>a&lt;b&gt;&amp;&quot;c&apos;\xEF\xBF\xBD.trc</title>"), std::string::npos)
        << plot.svg.substr(0, 400);
    EXPECT_EQ(plot.svg.find('\x01'), std::string::npos);
}

TEST(DrawPlot, AMillionSamplesGiveAPictureOfReasonableSize) {
    std::vector<TracePoint> points;
    points.reserve(1'000'000);
    for (int i = 0; i < 1'000'000; ++i) {
        const double t = i / 1000.0;
        points.push_back({static_cast<std::int32_t>(512 + 500 * std::sin(t * 1.3)),
                          static_cast<std::int32_t>(384 + 380 * std::cos(t * 0.7)), (i / 25'000) % 2});
    }
    const PlayTable table = TableOf(points);
    const Plot plot = DrawPlot(InputFor(table));
    EXPECT_LE(plot.drawn_samples, 20'000U + 40U);
    EXPECT_LT(plot.svg.size(), 1'000'000U);
    // 20 left presses and 20 releases, every one marked.
    EXPECT_EQ(Occurrences(plot.svg, "<circle"), 40U + 1U + 2U + 1U);
}

TEST(XmlEscaped, LeavesOutWhatXmlCannotHold) {
    EXPECT_EQ(XmlEscaped("plain"), "plain");
    EXPECT_EQ(XmlEscaped("<&>\"'"), "&lt;&amp;&gt;&quot;&apos;");
    EXPECT_EQ(XmlEscaped("a\x1b[31mb\tc"), "a[31mb\tc");
    EXPECT_EQ(XmlEscaped("\xe3\x83\x9e\xe3\x82\xa6\xe3\x82\xb9"), "\xe3\x83\x9e\xe3\x82\xa6\xe3\x82\xb9");
    EXPECT_EQ(XmlEscaped("\xc0\xaf"), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
}  // namespace vellumar::testing
