#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "platform/simulated/simulated_desktop.h"
#include "tests/engine/memory_panel.h"
#include "tests/engine/stepped_timer_service.h"
#include "tests/support/working_folder.h"
#include "trace/trace_point.h"

namespace vellumar {

// Readable values in failure messages.
void PrintTo(const DesktopAction& action, std::ostream* out);
void PrintTo(const TracePoint& point, std::ostream* out);

}  // namespace vellumar

namespace vellumar::testing {

// A fresh working folder, the simulated desktop, timers stepped by the test and
// the in-memory window. The engine is created by Create(), so a test can lay
// out files first.
class EngineTest : public ::testing::Test {
protected:
    EngineTest();
    ~EngineTest() override;

    void Create();
    // Writes the default pair of these samples, then creates the window, which
    // finds it.
    void CreateWithDefaultPair(const std::vector<TracePoint>& samples);
    // One tick of every running timer, then the window thread's queue.
    void Tick(int times = 1);

    // Files in the working folder.
    static void WriteFile(const std::string& name, const std::string& bytes);
    static std::string ReadFile(const std::string& name);
    // A pair of samples under base + ".trc" / ".stp", in the file format.
    static void WritePairFiles(const std::string& base, const std::vector<TracePoint>& samples);
    // The trace file text of these samples.
    static std::string TraceText(const std::vector<TracePoint>& samples);
    // Start, then one tick at each sample's position and buttons; no Stop.
    void StartAndTick(const std::vector<TracePoint>& samples);
    // Records these samples through Start, ticks and Stop.
    void Record(const std::vector<TracePoint>& samples);

    std::vector<DesktopAction> MouseEvents() const;
    std::vector<std::uint32_t> MouseEventFlags() const;
    // Pointer placements (SetCursorPos), in order.
    std::vector<DesktopAction> Placements() const;

    // count samples whose positions all differ, no button down.
    static std::vector<TracePoint> DistinctSamples(int count);
    // Whether an error text names word, in any letter case (file names are
    // matched that way, so a message may spell one either way).
    static bool MentionsIgnoringCase(const std::string& text, const std::string& word);

    WorkingFolder working_folder_;
    std::filesystem::path folder_;
    SimulatedDesktop desktop_{1024, 768};
    SteppedTimerService timers_;
    MemoryPanel panel_;
    // The clock the engine paces the window's updates by: it moves on by
    // display_step_ at every reading, a second unless a test paces ticks.
    std::chrono::steady_clock::time_point display_clock_{};
    std::chrono::milliseconds display_step_{1000};
    std::unique_ptr<Engine> engine_;
};

}  // namespace vellumar::testing
