#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

#include "engine/normalised_coordinates.h"

namespace vellumar::testing {
namespace {

constexpr std::int32_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kInt32Max = std::numeric_limits<std::int32_t>::max();

// Beyond these the product pixel * 65535 no longer fits in 32 bits and wraps, so
// the pixel cannot come back.
constexpr std::int32_t kLowestUnwrappedPixel = -32768;
constexpr std::int32_t kHighestUnwrappedPixel = 32768;

// Every pixel from one screen left of it to one screen right of it, as far as the
// product does not wrap. Returns the first pixel that does not come back, or
// nothing.
std::optional<std::int32_t> FirstPixelNotComingBack(std::int32_t screen_size) {
    const std::int32_t first = std::max(-screen_size, kLowestUnwrappedPixel);
    const std::int32_t last = std::min(2 * screen_size, kHighestUnwrappedPixel);
    for (std::int32_t pixel = first; pixel <= last; ++pixel) {
        if (PixelFromNormalised(NormalisePixel(pixel, screen_size), screen_size) != pixel) {
            return pixel;
        }
    }
    return std::nullopt;
}

TEST(PixelRoundTrip, EveryPixelOfEverySmallScreenComesBack) {
    for (std::int32_t size = 1; size <= 4096; ++size) {
        const auto bad = FirstPixelNotComingBack(size);
        ASSERT_FALSE(bad.has_value()) << "screen " << size << ", pixel " << *bad;
    }
}

TEST(PixelRoundTrip, EveryPixelOfLargeScreensComesBack) {
    for (const std::int32_t size : {4097, 5120, 7680, 8192, 15360, 32767, 32768, 32769, 65534, 65535}) {
        const auto bad = FirstPixelNotComingBack(size);
        EXPECT_FALSE(bad.has_value()) << "screen " << size << ", pixel " << *bad;
    }
}

struct NormaliseCase {
    std::int32_t pixel;
    std::int32_t screen_size;
    std::int32_t normalised;
};

void PrintTo(const NormaliseCase& c, std::ostream* out) {
    *out << "pixel " << c.pixel << " of " << c.screen_size;
}

class NormalisePixelTest : public ::testing::TestWithParam<NormaliseCase> {};

TEST_P(NormalisePixelTest, TruncatesTowardZero) {
    const NormaliseCase& c = GetParam();
    EXPECT_EQ(NormalisePixel(c.pixel, c.screen_size), c.normalised);
}

// Edge pixels -1, 0, 1, w-1, w, w+1 of two screens: pixel * 65535 / w, the
// quotient cut toward zero (so -1 gives -63, not -64).
INSTANTIATE_TEST_SUITE_P(EdgePixels, NormalisePixelTest,
                         ::testing::Values(NormaliseCase{-1, 1024, -63}, NormaliseCase{0, 1024, 0},
                                           NormaliseCase{1, 1024, 63}, NormaliseCase{1023, 1024, 65471},
                                           NormaliseCase{1024, 1024, 65535}, NormaliseCase{1025, 1024, 65598},
                                           NormaliseCase{-1, 768, -85}, NormaliseCase{0, 768, 0},
                                           NormaliseCase{1, 768, 85}, NormaliseCase{767, 768, 65449},
                                           NormaliseCase{768, 768, 65535}, NormaliseCase{769, 768, 65620}));

// Products beyond 32 bits wrap: 65536 * 65535 = 2^32 - 65536 reads as -65536,
// 32769 * 65535 = 2^31 + 32767 reads as -2^31 + 32767, the minimum pixel's
// product -2^31 * 65535 is 2^31 modulo 2^32, i.e. -2^31 again, and the maximum
// pixel's (2^31 - 1) * 65535 is 2^31 - 65535 modulo 2^32.
INSTANTIATE_TEST_SUITE_P(WrappingProduct, NormalisePixelTest,
                         ::testing::Values(NormaliseCase{32768, 1, 2147450880},
                                           NormaliseCase{32769, 1, kInt32Min + 32767},
                                           NormaliseCase{65536, 1, -65536}, NormaliseCase{65536, 1024, -64},
                                           NormaliseCase{-65536, 1, 65536},
                                           NormaliseCase{kInt32Min, 1, kInt32Min},
                                           NormaliseCase{kInt32Max, 1, 2147418113}));

// No screen: nothing to divide by.
INSTANTIATE_TEST_SUITE_P(NoScreen, NormalisePixelTest,
                         ::testing::Values(NormaliseCase{500, 0, 0}, NormaliseCase{-500, 0, 0},
                                           NormaliseCase{500, -1024, 0},
                                           NormaliseCase{kInt32Max, kInt32Min, 0}));

struct PixelCase {
    std::int32_t normalised;
    std::int32_t screen_size;
    std::int32_t pixel;
};

void PrintTo(const PixelCase& c, std::ostream* out) {
    *out << "normalised " << c.normalised << " of " << c.screen_size;
}

class PixelFromNormalisedTest : public ::testing::TestWithParam<PixelCase> {};

TEST_P(PixelFromNormalisedTest, RoundsAwayFromZero) {
    const PixelCase& c = GetParam();
    EXPECT_EQ(PixelFromNormalised(c.normalised, c.screen_size), c.pixel);
}

// Normalised values of the edge pixels of a 1024-pixel screen, and values between
// two pixels' images, which go to the pixel farther from zero.
INSTANTIATE_TEST_SUITE_P(EdgeValues, PixelFromNormalisedTest,
                         ::testing::Values(PixelCase{-63, 1024, -1}, PixelCase{0, 1024, 0},
                                           PixelCase{63, 1024, 1}, PixelCase{65471, 1024, 1023},
                                           PixelCase{65535, 1024, 1024}, PixelCase{65598, 1024, 1025},
                                           PixelCase{1, 1024, 1}, PixelCase{-1, 1024, -1},
                                           PixelCase{64, 1024, 2}, PixelCase{-64, 1024, -2}));

// Extreme inputs neither overflow nor wrap; screens wider than the normalised span
// make pixels beyond 32 bits, which are held at the ends.
INSTANTIATE_TEST_SUITE_P(ExtremeValues, PixelFromNormalisedTest,
                         ::testing::Values(PixelCase{kInt32Max, 65535, kInt32Max},
                                           PixelCase{kInt32Min, 65535, kInt32Min},
                                           PixelCase{kInt32Max, kInt32Max, kInt32Max},
                                           PixelCase{kInt32Min, kInt32Max, kInt32Min},
                                           PixelCase{1, kInt32Max, 32769}));

INSTANTIATE_TEST_SUITE_P(NoScreen, PixelFromNormalisedTest,
                         ::testing::Values(PixelCase{65535, 0, 0}, PixelCase{-65535, 0, 0},
                                           PixelCase{65535, -1024, 0}));

}  // namespace
}  // namespace vellumar::testing
