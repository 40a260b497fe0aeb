// What one move of the start slider costs on a long recording: the whole
// trace file is read again at every position change.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/engine.h"
#include "platform/simulated/simulated_desktop.h"
#include "timer/timer_service.h"

namespace vellumar {
namespace {

// A window that remembers slider positions and nothing else.
class SliderOnlyPanel final : public Panel {
public:
    void SetEnabled(Control, bool) override {}
    bool IsEnabled(Control) const override { return true; }
    void SetText(Text, const std::string&) override {}
    void SetStatus(const std::string&) override {}
    void SetCaption(const std::string&) override {}
    int SliderPosition(Slider slider) const override { return slider == Slider::AutoPosition ? position : 20; }
    void SetSliderPosition(Slider, int) override {}
    void SetSliderMax(Slider, int) override {}
    void SetSliderMin(Slider, int) override {}
    void SetSliderSmallChange(Slider, int) override {}
    bool LoopChecked() const override { return false; }
    int ProgressPosition() const override { return 0; }
    void SetProgressPosition(int) override {}
    void SetProgressMax(int) override {}
    void ShowError(const std::string& message) override { throw std::runtime_error(message); }
    void ShowMessage(const std::string&, const std::string&) override {}
    std::optional<std::string> ExecuteSaveDialog(const std::string&) override { return std::nullopt; }
    std::optional<std::string> ExecuteOpenDialog(const std::string&) override { return std::nullopt; }
    void PostToWindowThread(std::function<void()>) override {}

    int position = 0;
};

void BM_StartSliderChange(benchmark::State& state) {
    const auto samples = static_cast<std::uint32_t>(state.range(0));
    const auto folder = std::filesystem::temp_directory_path() / "vellumar-preview-bench";
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    {
        std::ofstream trace("default.trc", std::ios::binary);
        for (std::uint32_t i = 0; i < samples; ++i) {
            trace << (i % 1920) << ',' << (i % 1080) << ',' << (i % 4) << "\r\n";
        }
        std::ofstream("default.stp", std::ios::binary) << samples << "\r\n";
    }
    SimulatedDesktop desktop(1920, 1080);
    SliderOnlyPanel panel;
    Engine engine(panel, desktop, SystemTimerService());
    engine.FormCreate();
    for (auto _ : state) {
        panel.position = static_cast<int>((panel.position + 7919) % samples);
        engine.AutoPositionChange();
    }
    desktop.ClearActions();
    state.SetItemsProcessed(state.iterations() * samples);
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_StartSliderChange)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vellumar

BENCHMARK_MAIN();
