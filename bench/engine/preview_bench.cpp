// What one move of the start slider costs on a long recording: the whole
// trace file is read again at every position change.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "bench/engine/slider_only_panel.h"
#include "engine/engine.h"
#include "platform/simulated/simulated_desktop.h"
#include "timer/timer_service.h"

namespace vellumar {
namespace {

// Prepares a trace of range(0) samples in a temporary folder and times only the loop around
// AutoPositionChange. The folder becomes the working directory because the files are opened by
// bare names.
void BM_StartSliderChange(benchmark::State& state) {
    const auto samples = static_cast<std::uint32_t>(state.range(0));
    const auto folder = std::filesystem::temp_directory_path() / "vellumar-preview-bench";
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    {
        // The block closes the trace, and so flushes it, before the engine is created.
        std::ofstream trace("default.trc", std::ios::binary);
        for (std::uint32_t i = 0; i < samples; ++i) {
            trace << (i % 1920) << ',' << (i % 1080) << ',' << (i % 4) << "\r\n";
        }
        std::ofstream("default.stp", std::ios::binary) << samples << "\r\n";
    }
    SimulatedDesktop desktop(1920, 1080);
    SliderOnlyPanel panel;
    // Throwing stops the run, so an error can't pass for a fast result.
    panel.on_error = [](const std::string& message) { throw std::runtime_error(message); };
    Engine engine(panel, desktop, SystemTimerService());
    engine.FormCreate();
    for (auto _ : state) {
        // 7919 shares no factor with either sample count, so every position comes up before one
        // repeats: of 100,000, 95,028 is followed by 2,947.
        panel.position = static_cast<int>((panel.position + 7919) % samples);
        engine.AutoPositionChange();
    }
    desktop.ClearActions();
    state.SetItemsProcessed(state.iterations() * samples);
    // Moves out of the folder before it is deleted.
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_StartSliderChange)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vellumar

BENCHMARK_MAIN();
