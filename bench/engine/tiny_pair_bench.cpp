// What a ten-byte pair that promises 99,999,999 samples costs: one start
// slider step onto its last sample, or one Auto. Each case runs in its own
// process (the peak resident size only grows):
//   tiny_pair_bench step|auto
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/engine.h"
#include "platform/simulated/simulated_desktop.h"
#include "timer/timer_service.h"

namespace vellumar {
namespace {

constexpr int kCount = 99'999'999;

// A window that remembers the start slider's position and nothing else.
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
    void ShowError(const std::string& message) override { std::fprintf(stderr, "error box: %s\n", message.c_str()); }
    void ShowMessage(const std::string&, const std::string&) override {}
    std::optional<std::string> ExecuteSaveDialog(const std::string&) override { return std::nullopt; }
    std::optional<std::string> ExecuteOpenDialog(const std::string&) override { return std::nullopt; }
    void PostToWindowThread(std::function<void()>) override {}

    int position = 0;
};

double PeakResidentMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

int Run(const std::string& mode) {
    const auto folder = std::filesystem::temp_directory_path() / "vellumar-tiny-pair-bench";
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    std::ofstream("default.trc", std::ios::binary) << "5,5,0\r\n";
    std::ofstream("default.stp", std::ios::binary) << kCount << "\r\n";

    SimulatedDesktop desktop(1920, 1080);
    SliderOnlyPanel panel;
    Engine engine(panel, desktop, SystemTimerService());
    engine.FormCreate();
    const double before = PeakResidentMegabytes();
    const auto start = std::chrono::steady_clock::now();
    if (mode == "step") {
        panel.position = kCount - 1;
        engine.AutoPositionChange();
    } else {
        panel.position = 0;
        engine.AutoClick();
    }
    const double milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-5s %8.2f ms  peak resident %8.1f MB (%.1f MB before)\n", mode.c_str(), milliseconds,
                PeakResidentMegabytes(), before);
    engine.FormDestroy();
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(folder);
    return 0;
}

}  // namespace
}  // namespace vellumar

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode != "step" && mode != "auto") {
        std::fprintf(stderr, "usage: tiny_pair_bench step|auto\n");
        return 2;
    }
    return vellumar::Run(mode);
}
