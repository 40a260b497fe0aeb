#include <atomic>
#include <stdexcept>
#include <string>

#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/help_texts.h"
#include "cli/progress_line.h"
#include "cli/recording_files.h"
#include "cli/run_waiting.h"
#include "cli/text_format.h"
#include "engine/replayer.h"
#include "trace/trace_error.h"
#include "trace/message_text.h"

namespace vellumar::cli {

namespace {

// Where the replay stands, kept for the progress line and the final words.
class ReplayWatch final : public ReplayEvents {
public:
    ReplayWatch(WakeUp& wake_up, std::uint32_t start)
        : wake_up_(wake_up), position_(start), last_position_(start) {}

    void Progress(std::uint32_t position) override {
        if (position < last_position_) wraps_.fetch_add(1, std::memory_order_relaxed);
        last_position_ = position;
        position_.store(position, std::memory_order_relaxed);
    }
    // How it ended the replayer keeps; the owner reads it after Stop.
    void Finished(ReplayEnd, const std::string&) override { wake_up_.Finished(); }

    std::uint32_t Position() const { return position_.load(std::memory_order_relaxed); }
    std::uint32_t Pass() const { return 1 + wraps_.load(std::memory_order_relaxed); }

private:
    WakeUp& wake_up_;
    std::atomic<std::uint32_t> position_;
    std::atomic<std::uint32_t> wraps_{0};
    // The timer thread's own.
    std::uint32_t last_position_;
};

std::string StopHint(const Desktop& desktop) {
    const DesktopAbilities abilities = desktop.Abilities();
    if (abilities.reads_keys) return "hold Esc or press Ctrl+C to stop";
    if (abilities.stops_when_taken_back) return "move the mouse or press Ctrl+C to stop";
    return "press Ctrl+C to stop (Esc cannot be read on this desktop)";
}

std::string WhereItStopped(const ReplayWatch& watch, std::uint32_t count) {
    return "at sample " + WithThousandsSeparators(watch.Position()) + " of " +
           WithThousandsSeparators(count) +
           (watch.Pass() > 1 ? " in pass " + WithThousandsSeparators(watch.Pass()) : std::string());
}

}  // namespace

int RunReplay(CommandContext& context, const ReplayOptions& options) {
    context.listen_for_stop_signals();
    const RecordingFiles files = RecordingFilesFor(options.name);
    LoadedRecording recording;
    try {
        recording = LoadRecording(files);
    } catch (const TraceError& error) {
        return Fail(context, error.what());
    }
    const std::uint32_t count = recording.count;
    if (options.from > 0 && options.from >= count) {
        return Fail(context, "--from " + std::to_string(options.from) + " lies beyond " + Shown(files.trace) +
                                 (count == 0 ? ", which holds no samples"
                                             : ", whose last sample is " + std::to_string(count - 1)));
    }
    const std::unique_ptr<Desktop> desktop = OpenNeededDesktop(context);
    if (!desktop) return kExitFailure;

    ReplayWatch watch(context.wake_up, options.from);
    Replayer replayer(*desktop, context.timers);
    replayer.SetOffsetX(options.offset_x);
    replayer.SetOffsetY(options.offset_y);
    ReplayParameters parameters;
    parameters.interval_ms = options.interval_ms;
    parameters.start = options.from;
    parameters.passes = options.passes;
    parameters.stop_on_escape = desktop->Abilities().reads_keys;
    try {
        replayer.Start(std::move(recording.table), parameters, watch);
    } catch (const std::runtime_error& error) {
        return Fail(context, error.what());
    }
    std::function<std::string()> progress;
    if (context.err_is_terminal) {
        context.err << "Replaying " << Shown(files.trace) << " every " << options.interval_ms << " ms; "
                    << StopHint(*desktop) << ".\n";
        progress = [&] {
            return ProgressText({watch.Position(), count, watch.Pass(), options.passes, options.interval_ms});
        };
    }
    const WakeUp::Reason reason = WaitForTheEnd(context, progress);
    const ReplayEnd end = replayer.Stop();

    if (reason == WakeUp::Reason::Signalled) {
        if (end == ReplayEnd::Failed) {
            Fail(context, replayer.Failure());
        } else {
            context.err << kProgramName << ": replay interrupted " << WhereItStopped(watch, count)
                        << "; both buttons are up\n";
        }
        return ExitStatusFor(*context.wake_up.ReceivedSignal());
    }
    switch (end) {
        case ReplayEnd::Failed: return Fail(context, replayer.Failure());
        case ReplayEnd::Escape:
            context.err << kProgramName << ": replay stopped by Esc " << WhereItStopped(watch, count) << '\n';
            return kExitSuccess;
        case ReplayEnd::TakenBack:
            context.err << kProgramName << ": replay stopped as the mouse was moved by hand "
                        << WhereItStopped(watch, count) << '\n';
            return kExitSuccess;
        case ReplayEnd::Completed:
        case ReplayEnd::Stopped: break;
    }
    return kExitSuccess;
}

}  // namespace vellumar::cli
