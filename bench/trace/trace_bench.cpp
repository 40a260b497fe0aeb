/*
 * Measures with Google Benchmark what it costs to append samples to a TraceLines, to write a pair
 * of files with WritePair and to read one of them back with ReadPlayTable. The two file benchmarks
 * use the same seeded path and a temporary folder, both prepared outside the timed loop. The
 * sample counts come from the Arg given at each registration.
 */
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>

#include <benchmark/benchmark.h>

#include "trace/trace_file_pair.h"
#include "trace/trace_lines.h"

namespace vellumar {
namespace {

constexpr std::uint32_t kMillion = 1'000'000;

// A pointer wandering over two monitors, one left of the primary, so lines
// have the lengths and signs of real recordings.
TraceLines WanderingPointer(std::uint32_t count) {
    std::minstd_rand random(42);
    TraceLines lines;
    std::int32_t x = 0;
    std::int32_t y = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        // random() % 21 is 0 to 20, so a step is -10 to 10; the cast comes before the subtraction
        // because the generator's results are unsigned.
        x = std::clamp<std::int32_t>(x + static_cast<std::int32_t>(random() % 21) - 10, -1920, 1919);
        y = std::clamp<std::int32_t>(y + static_cast<std::int32_t>(random() % 21) - 10, 0, 1079);
        // The third value runs through 0, 1, 2 and 3, 500 samples each: sample 499 has 0, sample
        // 500 has 1, and sample 2000 is back at 0.
        lines.Append({x, y, static_cast<std::int32_t>(i / 500 % 4)});
    }
    return lines;
}

// Owns a folder at a fixed path and deletes it with its contents when the scope ends, so file
// sizes must be read before then.
class BenchFolder {
public:
    BenchFolder() : path_(std::filesystem::temp_directory_path() / "vellumar-trace-bench") {
        std::filesystem::create_directories(path_);
    }
    ~BenchFolder() { std::filesystem::remove_all(path_); }
    std::filesystem::path operator/(const char* name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

void BM_TraceLinesBytesPerSample(benchmark::State& state) {
    const auto count = static_cast<std::uint32_t>(state.range(0));
    double bytes_per_sample = 0;
    for (auto _ : state) {
        TraceLines lines;
        for (std::uint32_t i = 0; i < count; ++i) {
            lines.Append({static_cast<std::int32_t>(i), -1, 0});
        }
        bytes_per_sample = static_cast<double>(lines.CapacityBytes()) / count;
        benchmark::DoNotOptimize(lines.Count());
    }
    state.counters["bytes_per_sample"] = bytes_per_sample;
    // This counter kind multiplies count by the iterations and divides by the time: 3 iterations
    // of 10 million in 0.5 s give 60 million.
    state.counters["appends_per_s"] =
        benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_TraceLinesBytesPerSample)->Arg(10 * kMillion)->Unit(benchmark::kMillisecond);

void BM_WritePair(benchmark::State& state) {
    const auto count = static_cast<std::uint32_t>(state.range(0));
    const TraceLines lines = WanderingPointer(count);
    const BenchFolder folder;
    for (auto _ : state) {
        WritePair(lines, count, folder / "bench.trc", folder / "bench.stp");
    }
    state.counters["trace_bytes"] = static_cast<double>(std::filesystem::file_size(folder / "bench.trc"));
}
// Wall-clock time, since waiting for the disk does not show in CPU time.
BENCHMARK(BM_WritePair)->Arg(kMillion)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadPlayTable(benchmark::State& state) {
    const auto count = static_cast<std::uint32_t>(state.range(0));
    const BenchFolder folder;
    WritePair(WanderingPointer(count), count, folder / "bench.trc", folder / "bench.stp");
    for (auto _ : state) {
        const PlayTable table = ReadPlayTable(folder / "bench.trc", count);
        benchmark::DoNotOptimize(table.StoredLines());
    }
}
BENCHMARK(BM_ReadPlayTable)->Arg(kMillion)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace vellumar

BENCHMARK_MAIN();
