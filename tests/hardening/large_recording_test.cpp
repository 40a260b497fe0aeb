#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/engine/engine_fixture.h"
#include "tests/engine/event_flags.h"
#include "tests/hardening/heap_counter.h"

namespace vellumar::testing {
namespace {

// About 14 hours at 5 ms.
constexpr std::uint32_t kSamples = 10'000'000;
// A sample costs 12 bytes in the recording buffer and 12 in the replay table,
// which both hold the recording once Auto has read it back.
constexpr double kBytesPerSample = 24.0;
// What does not grow with the recording: the read and write blocks, the
// recording buffer's last chunk, and the bookkeeping around them.
constexpr std::size_t kFixedAllowance = std::size_t{4} << 20;

// Sample i of the recording: the pointer sweeps a full-HD screen row by row
// and the buttons change every thousand samples.
TracePoint SampleAt(std::uint32_t i) {
    // Computed from i alone, so the replay table can be checked without a second copy of the
    // recording. Sample 2500 is {580, 1, 2}: 2500 - 1920 = 580 in row 1, with 2500 / 1000 = 2 as
    // button code.
    const auto index = static_cast<std::int32_t>(i);
    return {index % 1920, (index / 1920) % 1080, (index / 1000) % 4};
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

class LargeRecordingTest : public EngineTest {
protected:
    void Report(const std::string& key, double value) {
        RecordProperty(key, std::to_string(value));
        std::printf("%-36s %12.3f\n", key.c_str(), value);
    }
};

TEST_F(LargeRecordingTest, TenMillionSamplesGoThroughStopLoadAndAutoWithinTheirMemory) {
    Create();
    const std::size_t heap_before = CurrentHeapUse().live;
    ResetHeapPeak();

    engine_->StartClick();
    std::int32_t held = -1;
    for (std::uint32_t i = 0; i < kSamples; ++i) {
        const TracePoint sample = SampleAt(i);
        desktop_.SetPointer({sample.X, sample.Y});
        if (sample.Buttons != held) {
            held = sample.Buttons;
            desktop_.SetButton(MouseButton::Left, (held & kLeftButton) != 0);
            desktop_.SetButton(MouseButton::Right, (held & kRightButton) != 0);
        }
        Tick();
    }
    desktop_.SetButton(MouseButton::Left, false);
    desktop_.SetButton(MouseButton::Right, false);
    ASSERT_EQ(engine_->Recording().Count(), kSamples);

    auto start = std::chrono::steady_clock::now();
    engine_->StopClick();
    Report("stop_write_seconds", SecondsSince(start));
    ASSERT_TRUE(panel_.Errors().empty()) << panel_.Errors().front();
    EXPECT_EQ(ReadFile("default.stp"), std::to_string(kSamples) + "\r\n");
    Report("trace_file_megabytes", static_cast<double>(std::filesystem::file_size("default.trc")) / 1e6);

    start = std::chrono::steady_clock::now();
    panel_.AnswerOpenDialog("default.trc");
    engine_->LoadClick();
    Report("load_seconds", SecondsSince(start));
    ASSERT_EQ(engine_->StepCount(), kSamples);
    EXPECT_EQ(panel_.TextOf(Text::Label_step), std::to_string(kSamples - 1) + " Steps");

    start = std::chrono::steady_clock::now();
    engine_->AutoClick();
    Report("auto_read_seconds", SecondsSince(start));
    ASSERT_TRUE(panel_.Errors().empty()) << panel_.Errors().front();
    const PlayTable& table = engine_->core().replayer().Table();
    ASSERT_EQ(table.Count(), kSamples);
    ASSERT_EQ(table.StoredLines(), kSamples);
    std::uint32_t mismatches = 0;
    for (std::uint32_t i = 0; i < kSamples; ++i) mismatches += table.At(i) == SampleAt(i) ? 0 : 1;
    EXPECT_EQ(mismatches, 0U);

    const HeapUse heap = CurrentHeapUse();
    const double recording_bytes = static_cast<double>(engine_->Recording().CapacityBytes()) / kSamples;
    const double table_bytes = static_cast<double>(table.CapacityBytes()) / kSamples;
    const double peak_bytes = static_cast<double>(heap.peak - heap_before) / kSamples;
    Report("recording_bytes_per_sample", recording_bytes);
    Report("play_table_bytes_per_sample", table_bytes);
    Report("peak_heap_bytes_per_sample", peak_bytes);
    EXPECT_LE(heap.peak - heap_before,
              static_cast<std::size_t>(kBytesPerSample * kSamples) + kFixedAllowance);

    Tick(3);
    desktop_.SetKey(Key::Escape, true);
    Tick();
    const auto events = MouseEvents();
    ASSERT_EQ(events.size(), 4U);
    EXPECT_EQ(EventFlags(events.back().event), kReleaseBoth) << "both buttons released";
    EXPECT_FALSE(desktop_.ButtonDown(MouseButton::Left) || desktop_.ButtonDown(MouseButton::Right));
    EXPECT_EQ(timers_.RunningCount(), 0U);
    EXPECT_EQ(engine_->core().replayer().Table().CapacityBytes(), 0U) << "the table is released at the end";
}

}  // namespace
}  // namespace vellumar::testing
