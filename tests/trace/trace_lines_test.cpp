/*
 * Checks the in-memory store of samples: what is appended reads back by index, an index at or past
 * the count throws std::out_of_range, and memory grows a chunk at a time. Growth and release are
 * observed through CapacityBytes().
 */
#include "trace/trace_lines.h"

#include <stdexcept>

#include <gtest/gtest.h>

namespace vellumar::testing {
namespace {

// Has to match the chunk size in TraceLines, because the growth test expects the sample after this
// many to add memory.
constexpr std::uint32_t kChunk = 1U << 16;

// Neighbouring indexes give different samples, so a misplaced one shows; index 5 gives {-95, -5,
// 1}.
TracePoint SampleFor(std::uint32_t i) {
    const auto n = static_cast<std::int32_t>(i);
    return {n - 100, -n, n % 4};
}

TEST(TraceLinesTest, StartsEmpty) {
    const TraceLines lines;
    EXPECT_EQ(lines.Count(), 0U);
    EXPECT_THROW(lines.At(0), std::out_of_range);
}

TEST(TraceLinesTest, KeepsEverySampleAcrossChunks) {
    TraceLines lines;
    // 131077 samples fill two chunks and put 5 in a third.
    const std::uint32_t total = 2 * kChunk + 5;
    for (std::uint32_t i = 0; i < total; ++i) {
        lines.Append(SampleFor(i));
    }
    ASSERT_EQ(lines.Count(), total);
    for (std::uint32_t i = 0; i < total; ++i) {
        ASSERT_EQ(lines.At(i), SampleFor(i)) << "sample " << i;
    }
    EXPECT_THROW(lines.At(total), std::out_of_range);
}

TEST(TraceLinesTest, GrowsOnlyWhenAChunkIsFull) {
    TraceLines lines;
    const std::size_t empty_bytes = lines.CapacityBytes();
    for (std::uint32_t i = 0; i < kChunk; ++i) {
        lines.Append(SampleFor(i));
    }
    // An empty store already counts its first chunk, so 65536 samples leave the capacity
    // unchanged.
    EXPECT_EQ(lines.CapacityBytes(), empty_bytes);
    lines.Append(SampleFor(kChunk));
    EXPECT_GE(lines.CapacityBytes(), empty_bytes + kChunk * sizeof(TracePoint));
}

TEST(TraceLinesTest, ResetForgetsSamplesAndReleasesExtraChunks) {
    TraceLines lines;
    const std::size_t empty_bytes = lines.CapacityBytes();
    for (std::uint32_t i = 0; i < 3 * kChunk; ++i) {
        lines.Append(SampleFor(i));
    }
    lines.Reset();
    EXPECT_EQ(lines.Count(), 0U);
    EXPECT_THROW(lines.At(0), std::out_of_range);
    // Less than one chunk above the empty size means that both extra chunks are gone, while small
    // bookkeeping may remain.
    EXPECT_LT(lines.CapacityBytes(), empty_bytes + kChunk * sizeof(TracePoint));

    lines.Append(SampleFor(9));
    ASSERT_EQ(lines.Count(), 1U);
    EXPECT_EQ(lines.At(0), SampleFor(9));
}

}  // namespace
}  // namespace vellumar::testing
