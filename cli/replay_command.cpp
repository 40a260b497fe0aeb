#include <atomic>
#include <optional>
#include <stdexcept>
#include <string>

#include "cli/commands.h"
#include "engine/exit_status.h"
#include "cli/help_texts.h"
#include "cli/progress_line.h"
#include "cli/recording_files.h"
#include "cli/run_waiting.h"
#include "cli/text_format.h"
#include "engine/core.h"
#include "engine/offset_range.h"
#include "engine/stop_hint.h"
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

// "at sample 5 of 6", with the pass wherever more than one is played: "in
// pass 1 of 3", "in pass 4" for --loop.
std::string WhereItStopped(const ReplayWatch& watch, std::uint32_t count, std::uint32_t passes) {
    std::string where =
        "at sample " + WithThousandsSeparators(watch.Position()) + " of " + WithThousandsSeparators(count);
    if (passes != 1) {
        where += " in pass " + WithThousandsSeparators(watch.Pass());
        if (passes > 1) where += " of " + WithThousandsSeparators(passes);
    }
    return where;
}

// The one line a finished replay prints on stdout.
std::string ResultLine(ReplayEnd end, const ReplayWatch& watch, const RecordingFiles& files,
                       std::uint32_t count, const ReplayOptions& options) {
    const std::string replayed =
        "Replayed " + Shown(files.trace) + " at " + std::to_string(options.interval_ms) + " ms";
    switch (end) {
        case ReplayEnd::Escape:
            return replayed + " until Esc was held " + WhereItStopped(watch, count, options.passes);
        case ReplayEnd::TakenBack:
            return replayed + " until the mouse was moved by hand " +
                   WhereItStopped(watch, count, options.passes);
        case ReplayEnd::Completed:
        case ReplayEnd::Stopped:
        case ReplayEnd::Failed: break;
    }
    return replayed + ": " + CountOf(count, "sample", "samples") +
           (options.passes > 1 ? ", " + WithThousandsSeparators(options.passes) + " passes" : std::string());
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
    const ScreenSize screen = desktop->PrimaryScreen();
    const OffsetRange range = OffsetRangeFor(screen);
    if (!range.Holds(options.offset_x, options.offset_y)) {
        return FailUsage(
            context, "replay",
            "--offset reaches as far as the window's offset sliders, half the primary monitor (" +
                std::to_string(screen.width) + " x " + std::to_string(screen.height) +
                ") either way: X from " + std::to_string(-range.x) + " to " + std::to_string(range.x) +
                ", Y from " + std::to_string(-range.y) + " to " + std::to_string(range.y) + ", not " +
                std::to_string(options.offset_x) + "," + std::to_string(options.offset_y));
    }

    const std::unique_ptr<ReplayLock> lock = context.replay_lock ? context.replay_lock(*desktop) : nullptr;
    Core core(*desktop, context.timers, lock.get());
    core.replayer().SetOffsetX(options.offset_x);
    core.replayer().SetOffsetY(options.offset_y);
    ReplayWatch watch(context.wake_up, options.from);
    ReplayParameters parameters;
    parameters.interval_ms = options.interval_ms;
    parameters.start = options.from;
    parameters.passes = options.passes;
    try {
        core.StartReplay(std::move(recording.table), parameters, watch);
    } catch (const std::exception& error) {
        return Fail(context, error.what());
    }
    std::function<std::string()> progress;
    if (context.err_is_terminal) {
        context.err << "Replaying " << Shown(files.trace) << " every " << options.interval_ms << " ms; "
                    << *StopHint(desktop->Abilities(), Activity::Replaying, FrontEnd::CommandLine) << ".\n";
        progress = [&] {
            return ProgressText({watch.Position(), count, watch.Pass(), options.passes, options.interval_ms});
        };
    }
    // Stopped for a while (Ctrl+Z), the replay lets go of its buttons and its
    // lock, and once continued plays on from the sample it had reached, the
    // passes it had left (docs/behaviour.md, "A replay stopped by Ctrl+Z").
    std::string resume_failure;
    // How a replay that had ended by itself before the pause ended.
    std::optional<ReplayEnd> ended_before_the_pause;
    const auto pause_and_resume = [&] {
        const std::uint32_t position = watch.Position();
        const std::uint32_t pass = watch.Pass();
        const ReplayEnd paused = core.StopReplay();
        if (paused != ReplayEnd::Stopped) {
            ended_before_the_pause = paused;
            context.wake_up.Finished();
        }
        context.stop_until_continued();
        if (ended_before_the_pause) return;
        try {
            PlayTable table = LoadRecording(files).table;
            ReplayParameters resumed = parameters;
            resumed.start = position;
            resumed.passes = options.passes == 0 ? 0 : options.passes - (pass - 1);
            core.StartReplay(std::move(table), resumed, watch);
        } catch (const std::exception& error) {
            resume_failure = error.what();
            context.wake_up.Finished();
        }
    };
    const WakeUp::Reason reason = WaitForTheEnd(context, progress, pause_and_resume);
    if (!resume_failure.empty()) return Fail(context, "The replay could not go on: " + resume_failure);
    const ReplayEnd end = ended_before_the_pause ? *ended_before_the_pause : core.StopReplay();

    if (reason == WakeUp::Reason::Signalled) {
        if (end == ReplayEnd::Failed) {
            Fail(context, core.replayer().Failure());
        } else {
            context.err << kProgramName << ": replay interrupted "
                        << WhereItStopped(watch, count, options.passes) << "; both buttons are up\n";
        }
        return ExitStatusFor(*context.wake_up.ReceivedSignal());
    }
    if (end == ReplayEnd::Failed) return Fail(context, core.replayer().Failure());
    context.out << ResultLine(end, watch, files, count, options) << '\n';
    return kExitSuccess;
}

}  // namespace vellumar::cli
