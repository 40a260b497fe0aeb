#include "platform/wayland/common/layout_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace vellumar::testing {

using namespace vellumar::wayland;
namespace {

struct LayoutPoint {
    double x = 0;
    double y = 0;
};

// Where wlroots puts the pointer for an absolute motion: the extent mapped
// onto the rectangle around the outputs, in doubles, as
// wlr_cursor_absolute_to_layout_coords computes it.
LayoutPoint WhereWlrootsPuts(const AbsoluteMotion& motion, const std::vector<OutputBox>& outputs) {
    // Starts from the first output, so the list must not be empty. Starting from zero would give a
    // wrong rectangle for layouts away from the origin, such as kNoneAtOrigin, whose left edge is
    // 100.
    double left = outputs.front().x;
    double top = outputs.front().y;
    double right = left + outputs.front().width;
    double bottom = top + outputs.front().height;
    for (const OutputBox& o : outputs) {
        left = std::min<double>(left, o.x);
        top = std::min<double>(top, o.y);
        right = std::max<double>(right, o.x + o.width);
        bottom = std::max<double>(bottom, o.y + o.height);
    }
    // The division has to come before the multiplication, since its rounding is what can put a
    // point just below the intended pixel.
    return {(right - left) * (static_cast<double>(motion.x) / motion.x_extent) + left,
            (bottom - top) * (static_cast<double>(motion.y) / motion.y_extent) + top};
}

// The output a layout point lies on, as the compositor finds it.
std::optional<OutputBox> OutputAt(LayoutPoint point, const std::vector<OutputBox>& outputs) {
    for (const OutputBox& o : outputs) {
        // Right and bottom edges are exclusive: in kSideBySide x = 1024 is on the second output,
        // and anything below it, however close, on the first.
        if (point.x >= o.x && point.x < o.x + o.width && point.y >= o.y && point.y < o.y + o.height) {
            return o;
        }
    }
    return std::nullopt;
}

// What a client sees: the position in 1/256 pixel, rounded to the nearest,
// as wl_fixed_from_double does.
std::int64_t SeenByClient(double coordinate) { return std::llround(coordinate * 256.0); }

// Checks that the motion for target lands exactly on layout pixel
// (expected_x, expected_y) of the output there.
void ExpectLandsOn(Pixel target, const std::vector<OutputBox>& outputs, std::int32_t expected_x,
                   std::int32_t expected_y) {
    const std::optional<AbsoluteMotion> motion = MotionToPixel(target, outputs);
    // Returns from this helper only, so a caller that loops has to look for failures itself.
    ASSERT_TRUE(motion.has_value());
    const LayoutPoint point = WhereWlrootsPuts(*motion, outputs);
    const std::optional<OutputBox> output = OutputAt(point, outputs);
    ASSERT_TRUE(output.has_value()) << "between outputs at " << point.x << "," << point.y;
    // On the pixel itself, not just shown there after rounding.
    EXPECT_GE(point.x, expected_x);
    EXPECT_LT(point.x, expected_x + 1);
    EXPECT_GE(point.y, expected_y);
    EXPECT_LT(point.y, expected_y + 1);
    EXPECT_LE(output->x, expected_x);
    EXPECT_LT(expected_x, output->x + output->width) << "on the wrong output";
    EXPECT_LE(output->y, expected_y);
    EXPECT_LT(expected_y, output->y + output->height) << "on the wrong output";
    // Clients get positions relative to their output, so layout x 1024 on the second output of
    // kSideBySide is 0. Rounding to 1/256 pixel hides an offset under 1/512, which lets the motion
    // aim slightly inside the pixel and still show a whole number.
    EXPECT_EQ(SeenByClient(point.x - output->x), std::int64_t{expected_x - output->x} * 256);
    EXPECT_EQ(SeenByClient(point.y - output->y), std::int64_t{expected_y - output->y} * 256);
}

const std::vector<OutputBox> kSingle{{0, 0, 1024, 768}};
// Where a plain x / width mapping falls short of pixel 1024 and onto the
// first output.
const std::vector<OutputBox> kSideBySide{{0, 0, 1024, 768}, {1024, 0, 1366, 768}};
// The left output starts 200 pixels lower, so the surrounding rectangle runs from -1280 to 1920
// and 0 to 1080 and has parts that no output covers.
const std::vector<OutputBox> kLeftOfPrimary{{0, 0, 1920, 1080}, {-1280, 200, 1280, 720}};
// The output at the origin is listed second, which tells a choice by position from a choice by
// order.
const std::vector<OutputBox> kPrimarySecond{{1920, 0, 1280, 1024}, {0, 0, 1920, 1080}};
const std::vector<OutputBox> kNoneAtOrigin{{100, 50, 800, 600}, {900, 50, 640, 480}};

struct LandingCase {
    const char* what;
    const std::vector<OutputBox>* outputs;
    // Counted from the primary output's corner, while the two fields below are layout pixels. In
    // kNoneAtOrigin the primary is at 100,50, so {800, 10} is expected at 900,60.
    Pixel target;
    std::int32_t layout_x;
    std::int32_t layout_y;
};

void PrintTo(const LandingCase& c, std::ostream* out) { *out << c.what; }

class Landing : public ::testing::TestWithParam<LandingCase> {};

TEST_P(Landing, OnTheExpectedLayoutPixel) {
    const LandingCase& c = GetParam();
    SCOPED_TRACE(c.what);
    ExpectLandsOn(c.target, *c.outputs, c.layout_x, c.layout_y);
}

// Targets outside the outputs are held at the nearest edge, each axis on its own: two billion to
// the right and two billion up from kSingle gives 1023,0.
INSTANTIATE_TEST_SUITE_P(
    Targets, Landing,
    ::testing::Values(LandingCase{"origin", &kSingle, {0, 0}, 0, 0},
                      LandingCase{"one in", &kSingle, {1, 1}, 1, 1},
                      LandingCase{"last pixel", &kSingle, {1023, 767}, 1023, 767},
                      LandingCase{"one past the edge", &kSingle, {1024, 768}, 1023, 767},
                      LandingCase{"two past the edge", &kSingle, {1025, 769}, 1023, 767},
                      LandingCase{"before the origin", &kSingle, {-1, -1}, 0, 0},
                      LandingCase{"far beyond", &kSingle, {2'000'000'000, -2'000'000'000}, 1023, 0},
                      LandingCase{"first pixel of the second output", &kSideBySide, {1024, 10}, 1024, 10},
                      LandingCase{"last pixel of the first output", &kSideBySide, {1023, 10}, 1023, 10},
                      LandingCase{"right edge of the second output", &kSideBySide, {5000, 767}, 2389, 767},
                      LandingCase{"left of the primary", &kLeftOfPrimary, {-1, 300}, -1, 300},
                      LandingCase{"left edge of the left output", &kLeftOfPrimary, {-1280, 200}, -1280, 200},
                      LandingCase{"beyond the left output", &kLeftOfPrimary, {-9000, 919}, -1280, 919},
                      LandingCase{"primary announced second", &kPrimarySecond, {0, 0}, 0, 0},
                      LandingCase{"beyond the primary announced second", &kPrimarySecond, {1920, 5}, 1920, 5},
                      LandingCase{"no output at the origin: the first", &kNoneAtOrigin, {0, 0}, 100, 50},
                      LandingCase{
                          "no output at the origin: on the second", &kNoneAtOrigin, {800, 10}, 900, 60}));

// Every pixel of outputs whose widths a plain mapping gets wrong somewhere.
TEST(LandingEverywhere, EveryPixelAcrossCommonWidths) {
    for (const std::int32_t width : {1366, 1440, 1600, 1920, 2560, 3000, 3440, 3840, 7680}) {
        // The second width is the remainder and not two thirds, so nothing is lost to integer
        // division: 1366 splits into 455 and 911. The seam between the outputs is where a rounding
        // error would change the output.
        const std::vector<OutputBox> outputs{{0, 0, width / 3, 100}, {width / 3, 0, width - width / 3, 100}};
        for (std::int32_t x = 0; x < width; ++x) {
            SCOPED_TRACE(::testing::Message() << "width " << width << " x " << x);
            // The row cycles through 0 to 99 because both outputs are 100 pixels high.
            ExpectLandsOn({x, x % 100}, outputs, x, x % 100);
            // Stops at the first bad pixel; otherwise one wrong mapping could report thousands of
            // failures.
            if (::testing::Test::HasFailure()) {
                return;
            }
        }
    }
}

TEST(Primary, AtTheOriginElseTheFirst) {
    EXPECT_EQ(PrimaryOutput({}), std::nullopt);
    // The output at the origin wins although it is second in the list; with none there, as in the
    // next check, the first one is taken.
    EXPECT_EQ(PrimaryOutput(kPrimarySecond), (OutputBox{0, 0, 1920, 1080}));
    EXPECT_EQ(PrimaryOutput(kNoneAtOrigin), (OutputBox{100, 50, 800, 600}));
    EXPECT_EQ(PrimaryOutput(kLeftOfPrimary), (OutputBox{0, 0, 1920, 1080}));
}

TEST(Motion, NothingWithoutOutputsOrBeyondWhatTheExtentHolds) {
    EXPECT_EQ(MotionToPixel({0, 0}, {}), std::nullopt);
    // A span of exactly this many pixels is still accepted and one more is refused, on either
    // axis.
    const std::int32_t widest = static_cast<std::int32_t>(kMaxLayoutSpan);
    EXPECT_NE(MotionToPixel({0, 0}, {{0, 0, widest, 100}}), std::nullopt);
    EXPECT_EQ(MotionToPixel({0, 0}, {{0, 0, widest + 1, 100}}), std::nullopt);
    EXPECT_EQ(MotionToPixel({0, 0}, {{0, 0, 100, widest + 1}}), std::nullopt);
}

TEST(Motion, ExtentIsTheRectangleAroundTheOutputs) {
    const std::optional<AbsoluteMotion> motion = MotionToPixel({0, 0}, kLeftOfPrimary);
    ASSERT_TRUE(motion.has_value());
    EXPECT_EQ(motion->x_extent, (1920 + 1280) * kSubpixels);
    EXPECT_EQ(motion->y_extent, 1080 * kSubpixels);
    // The target is 1280 pixels from the rectangle's left edge at -1280. The extra subpixel keeps
    // the point from slipping below the pixel's lower edge when the division rounds down, and for
    // y it is all that remains, as the target row is the top one.
    EXPECT_EQ(motion->x, 1280 * kSubpixels + 1);
    EXPECT_EQ(motion->y, 1);
}

}  // namespace
}  // namespace vellumar::testing
