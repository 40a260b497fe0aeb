#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/wake_up.h"
#include "platform/replay_lock.h"
#include "platform/simulated/simulated_desktop.h"
#include "tests/support/working_folder.h"
#include "trace/trace_point.h"

namespace vellumar::cli {

// So the signal cases are named by their signal.
inline void PrintTo(StopSignal signal, std::ostream* out) {
    *out << (signal == StopSignal::Hangup      ? "SIGHUP"
             : signal == StopSignal::Interrupt ? "SIGINT"
                                               : "SIGTERM");
}

}  // namespace vellumar::cli

namespace vellumar::testing {

// The program run in memory, in a fresh working folder: the simulated
// desktop stands for the session's desktop, the system's timers tick, and
// the test delivers the stop signals.
class CliTest : public ::testing::Test {
protected:
    CliTest();

    // Runs the program to its end; returns its exit status, keeps its output.
    int Run(const std::vector<std::string>& arguments);
    // Runs it on a thread of its own, for a test that acts while it runs.
    std::future<int> Start(const std::vector<std::string>& arguments);
    // What a signal listener would hand on.
    void Signal(cli::StopSignal signal);
    // Waits (up to five seconds) until the desktop's log satisfies the test.
    bool WaitForActions(const std::function<bool(const std::vector<DesktopAction>&)>& enough);

    const std::string& Out() const { return out_; }
    const std::string& Err() const { return err_; }

    static void WriteFile(const std::string& name, const std::string& bytes);
    static std::string ReadFile(const std::string& name);
    // NAME.trc and NAME.stp holding these samples, in the file format.
    static void WritePair(const std::string& name, const std::vector<TracePoint>& samples);

    ::vellumar::testing::WorkingFolder folder_{"vellumar-cli-test-"};
    SimulatedDesktop desktop_{1024, 768};
    // When false, the automatic choice finds no desktop, as without a display.
    bool session_has_desktop_ = true;
    bool err_is_terminal_ = false;
    // The names the program asked the desktop factory for.
    std::vector<std::string> requested_desktops_;
    int stop_signal_listeners_ = 0;
    // How often the program stopped itself until continued.
    std::atomic<int> stops_until_continued_{0};
    // Whether a button was down at the last such stop.
    std::atomic<bool> buttons_down_when_stopped_{false};
    // The replay lock the program is given; none by default.
    std::function<std::unique_ptr<ReplayLock>(Desktop&)> replay_lock_;

private:
    int RunWith(const std::vector<std::string>& arguments, cli::WakeUp& wake_up);

    std::unique_ptr<cli::WakeUp> wake_up_;
    std::string out_;
    std::string err_;
};

}  // namespace vellumar::testing
