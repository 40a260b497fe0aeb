// What a ten-byte pair that promises 99,999,999 samples costs: one start
// slider step onto its last sample, or one Auto. Each case runs in its own
// process (the peak resident size only grows):
//   tiny_pair_bench step|auto
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/engine/slider_only_panel.h"
#include "engine/engine.h"
#include "platform/simulated/simulated_desktop.h"
#include "timer/timer_service.h"

namespace vellumar {
namespace {

constexpr int kCount = 99'999'999;

// Linux gives ru_maxrss in kilobytes, so 204,800 becomes 200.0.
double PeakResidentMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Writes the two files, creates the engine beside them and times a single call. A mode other than
// "step" runs as auto, so main checks the word first.
int Run(const std::string& mode) {
    const auto folder = std::filesystem::temp_directory_path() / "vellumar-tiny-pair-bench";
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    // One sample line goes with a count of 99,999,999. Both temporary streams close at the end of
    // their statements, so the files are complete before the engine starts.
    std::ofstream("default.trc", std::ios::binary) << "5,5,0\r\n";
    std::ofstream("default.stp", std::ios::binary) << kCount << "\r\n";

    SimulatedDesktop desktop(1920, 1080);
    SliderOnlyPanel panel;
    // The error is printed and the run goes on, so the time and memory are still reported.
    panel.on_error = [](const std::string& message) {
        std::fprintf(stderr, "error box: %s\n", message.c_str());
    };
    Engine engine(panel, desktop, SystemTimerService());
    engine.FormCreate();
    // Taken after FormCreate, so what start-up needed is not counted as the call's.
    const double before = PeakResidentMegabytes();
    const auto start = std::chrono::steady_clock::now();
    if (mode == "step") {
        // Positions count from 0, which makes 99,999,998 the last sample.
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
    // A missing argument becomes an empty string, which fails the check below and ends in the
    // usage text.
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode != "step" && mode != "auto") {
        std::fprintf(stderr, "usage: tiny_pair_bench step|auto\n");
        return 2;
    }
    return vellumar::Run(mode);
}
