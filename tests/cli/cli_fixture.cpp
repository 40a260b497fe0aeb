#include "tests/cli/cli_fixture.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "cli/command_context.h"
#include "cli/run_program.h"
#include "timer/timer_service.h"

namespace vellumar::testing {

using namespace vellumar::cli;

namespace {

// The test's simulated desktop, handed out as the program's own, so the test
// keeps reading its log after the program let go of it.
class DesktopView final : public Desktop {
public:
    explicit DesktopView(Desktop& desktop) : desktop_(desktop) {}
    std::string Name() const override { return desktop_.Name(); }
    DesktopAbilities Abilities() const override { return desktop_.Abilities(); }
    bool DrivesSessionPointer() const override { return desktop_.DrivesSessionPointer(); }
    PointerReaderOrWhyNot Reader() override { return desktop_.Reader(); }
    bool PlacePointer(Pixel target) override { return desktop_.PlacePointer(target); }
    InjectionResult Inject(const PointerEvent& event) override { return desktop_.Inject(event); }
    InjectionResult ConfirmInjected() override { return desktop_.ConfirmInjected(); }
    InjectionResult PrepareReplay(Pixel first_target) override {
        return desktop_.PrepareReplay(first_target);
    }
    bool KeyDown(Key key) override { return desktop_.KeyDown(key); }
    std::unique_ptr<Watch> StartWatch(const WatchRequest& request) override {
        return desktop_.StartWatch(request);
    }
    ScreenSize PrimaryScreen() override { return desktop_.PrimaryScreen(); }

private:
    Desktop& desktop_;
};

}  // namespace

// Signal dereferences wake_up_, so there has to be one even before the first run.
CliTest::CliTest() : wake_up_(std::make_unique<WakeUp>()) {}

int CliTest::Run(const std::vector<std::string>& arguments) {
    // A new WakeUp keeps a signal meant for an earlier run from reaching this one.
    wake_up_ = std::make_unique<WakeUp>();
    return RunWith(arguments, *wake_up_);
}

std::future<int> CliTest::Start(const std::vector<std::string>& arguments) {
    // Made here, before the program's thread exists, so Signal never meets
    // the program's thread replacing it.
    wake_up_ = std::make_unique<WakeUp>();
    WakeUp& wake_up = *wake_up_;
    // The async policy forces a real thread; a deferred run would not begin until the future is
    // waited for. The arguments are copied because the caller's vector may be gone while the
    // thread runs.
    return std::async(std::launch::async,
                      [this, arguments, &wake_up] { return RunWith(arguments, wake_up); });
}

int CliTest::RunWith(const std::vector<std::string>& arguments, WakeUp& wake_up) {
    std::ostringstream out;
    std::ostringstream err;
    CommandContext context{
        .out = out,
        .err = err,
        .err_is_terminal = err_is_terminal_,
        .open_desktop =
            [this](std::string_view requested) {
                // Noted before the choice is made, so names that lead to no desktop are listed
                // too.
                requested_desktops_.emplace_back(requested);
                DesktopOpening opening;
                // An empty name is the automatic choice and depends on session_has_desktop_;
                // "simulated" works regardless. For "x11" the desktop stays null and only the
                // explanation is filled.
                if (requested == "simulated" || (requested.empty() && session_has_desktop_)) {
                    opening.desktop = std::make_unique<DesktopView>(desktop_);
                    opening.explanation = "Using the simulated desktop, as asked.";
                } else {
                    opening.explanation = "No X display: DISPLAY is not set.";
                }
                return opening;
            },
        .desktop_names =
            [] {
                return std::vector<std::string>{"x11", "simulated"};
            },
        .timers = SystemTimerService(),
        .wake_up = wake_up,
        .listen_for_stop_signals = [this] { ++stop_signal_listeners_; },
        .stop_until_continued =
            [this] {
                // The button state is stored before the count goes up, so a test that sees the new
                // count on its own thread also sees the state that belongs to it.
                buttons_down_when_stopped_ =
                    desktop_.ButtonDown(MouseButton::Left) || desktop_.ButtonDown(MouseButton::Right);
                ++stops_until_continued_;
            },
        .replay_lock = replay_lock_,
        .redraw_period = std::chrono::milliseconds(20),
    };
    const int status = RunProgram(arguments, context);
    // The texts are replaced, not appended to, so they show the latest finished run only.
    out_ = out.str();
    err_ = err.str();
    return status;
}

void CliTest::Signal(StopSignal signal) { wake_up_->Signal(signal); }

bool CliTest::WaitForActions(const std::function<bool(const std::vector<DesktopAction>&)>& enough) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The log is tested before the deadline, so one that already suffices returns true at once.
    while (!enough(desktop_.Actions())) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void CliTest::WriteFile(const std::string& name, const std::string& bytes) {
    // Binary mode keeps "\r\n" as given on every platform. The temporary stream closes at the end
    // of the statement, so the file is complete on return.
    std::ofstream(name, std::ios::binary) << bytes;
}

std::string CliTest::ReadFile(const std::string& name) {
    std::ifstream file(name, std::ios::binary);
    // A file that cannot be opened reads as an empty string.
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void CliTest::WritePair(const std::string& name, const std::vector<TracePoint>& samples) {
    std::string trace;
    for (const TracePoint& point : samples) {
        // The sample {1, 2, 0} becomes the line "1,2,0\r\n", and the .stp file then holds the
        // count, "1\r\n". No samples give an empty .trc and a count of 0.
        trace += std::to_string(point.X) + "," + std::to_string(point.Y) + "," +
                 std::to_string(point.Buttons) + "\r\n";
    }
    WriteFile(name + ".trc", trace);
    WriteFile(name + ".stp", std::to_string(samples.size()) + "\r\n");
}

}  // namespace vellumar::testing
