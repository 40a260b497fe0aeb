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
        // A pass that starts over shows as a position going backwards: from 99 to 0 adds a wrap,
        // and Pass turns from 1 to 2. The same watch serves a resumed replay, which starts at the
        // position reached, so the passes counted before a pause still stand.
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
    // Failed is listed for completeness of the switch; RunReplay returns on a failure before it
    // asks for this line.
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

// The recording, where --from lies within it; else the exit status of its
// refusal.
std::optional<int> LoadForReplay(CommandContext& context, const ReplayOptions& options,
                                 const RecordingFiles& files, LoadedRecording& recording) {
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
    return std::nullopt;
}

// The exit status of a usage error where --offset reaches beyond the window's
// offset sliders on this screen.
std::optional<int> RefuseOffsetBeyondTheSliders(CommandContext& context, const ReplayOptions& options,
                                                ScreenSize screen) {
    const OffsetRange range = OffsetRangeFor(screen);
    if (range.Holds(options.offset_x, options.offset_y)) return std::nullopt;
    return FailUsage(context, "replay",
                     "--offset reaches as far as the window's offset sliders, half the primary monitor (" +
                         std::to_string(screen.width) + " x " + std::to_string(screen.height) +
                         ") either way: X from " + std::to_string(-range.x) + " to " +
                         std::to_string(range.x) + ", Y from " + std::to_string(-range.y) + " to " +
                         std::to_string(range.y) + ", not " + std::to_string(options.offset_x) + "," +
                         std::to_string(options.offset_y));
}

// One replay from its start to its result: the core over the desktop, where
// the replay stands, and its pause while the program is stopped (Ctrl+Z).
class ReplayRun {
public:
    ReplayRun(CommandContext& context, const ReplayOptions& options, const RecordingFiles& files,
              std::uint32_t count, Desktop& desktop, ReplayLock* lock)
        : context_(context),
          options_(options),
          files_(files),
          count_(count),
          desktop_(desktop),
          core_(desktop, context.timers, lock),
          watch_(context.wake_up, options.from) {
        core_.replayer().SetOffsetX(options.offset_x);
        core_.replayer().SetOffsetY(options.offset_y);
        parameters_.interval_ms = options.interval_ms;
        parameters_.start = options.from;
        parameters_.passes = options.passes;
    }

    // Throws a sentence where the replay cannot start.
    void Start(PlayTable table) { core_.StartReplay(std::move(table), parameters_, watch_); }

    // On a terminal: says how to stop, and gives the progress line's text;
    // else nothing.
    std::function<std::string()> Progress() {
        if (!context_.err_is_terminal) return {};
        context_.err << "Replaying " << Shown(files_.trace) << " every " << options_.interval_ms << " ms; "
                     << *StopHint(desktop_.Abilities(), Activity::Replaying, FrontEnd::CommandLine) << ".\n";
        return [this] {
            return ProgressText(
                {watch_.Position(), count_, watch_.Pass(), options_.passes, options_.interval_ms});
        };
    }

    // Stopped for a while (Ctrl+Z), the replay lets go of its buttons and its
    // lock, and once continued plays on from the sample it had reached, the
    // passes it had left (docs/behaviour.md, "A replay stopped by Ctrl+Z").
    void PauseAndResume() {
        const std::uint32_t position = watch_.Position();
        const std::uint32_t pass = watch_.Pass();
        const ReplayEnd paused = core_.StopReplay();
        if (paused != ReplayEnd::Stopped) {
            ended_before_the_pause_ = paused;
            context_.wake_up.Finished();
        }
        context_.stop_until_continued();
        if (ended_before_the_pause_) return;
        try {
            PlayTable table = LoadRecording(files_).table;
            ReplayParameters resumed = parameters_;
            resumed.start = position;
            resumed.passes = options_.passes == 0 ? 0 : options_.passes - (pass - 1);
            core_.StartReplay(std::move(table), resumed, watch_);
        } catch (const std::exception& error) {
            resume_failure_ = error.what();
            context_.wake_up.Finished();
        }
    }

    // Ends the replay and says how it ended: its exit status.
    int Result(WakeUp::Reason reason) {
        if (!resume_failure_.empty()) return Fail(context_, "The replay could not go on: " + resume_failure_);
        const ReplayEnd end = ended_before_the_pause_ ? *ended_before_the_pause_ : core_.StopReplay();
        if (reason == WakeUp::Reason::Signalled) {
            if (end == ReplayEnd::Failed) {
                Fail(context_, core_.replayer().Failure());
            } else {
                context_.err << kProgramName << ": replay interrupted "
                             << WhereItStopped(watch_, count_, options_.passes) << "; both buttons are up\n";
            }
            return ExitStatusFor(*context_.wake_up.ReceivedSignal());
        }
        if (end == ReplayEnd::Failed) return Fail(context_, core_.replayer().Failure());
        context_.out << ResultLine(end, watch_, files_, count_, options_) << '\n';
        return kExitSuccess;
    }

private:
    CommandContext& context_;
    const ReplayOptions& options_;
    const RecordingFiles& files_;
    const std::uint32_t count_;
    Desktop& desktop_;
    Core core_;
    ReplayWatch watch_;
    ReplayParameters parameters_;
    std::string resume_failure_;
    // How a replay that had ended by itself before the pause ended.
    std::optional<ReplayEnd> ended_before_the_pause_;
};

}  // namespace

int RunReplay(CommandContext& context, const ReplayOptions& options) {
    context.listen_for_stop_signals();
    const RecordingFiles files = RecordingFilesFor(options.name);
    LoadedRecording recording;
    if (const std::optional<int> refused = LoadForReplay(context, options, files, recording)) return *refused;
    const std::unique_ptr<Desktop> desktop = OpenNeededDesktop(context);
    if (!desktop) return kExitFailure;
    if (const std::optional<int> refused =
            RefuseOffsetBeyondTheSliders(context, options, desktop->PrimaryScreen()))
        return *refused;
    const std::unique_ptr<ReplayLock> lock = context.replay_lock ? context.replay_lock(*desktop) : nullptr;
    ReplayRun run(context, options, files, recording.count, *desktop, lock.get());
    try {
        run.Start(std::move(recording.table));
    } catch (const std::exception& error) {
        return Fail(context, error.what());
    }
    const WakeUp::Reason reason = WaitForTheEnd(context, run.Progress(), [&run] { run.PauseAndResume(); });
    return run.Result(reason);
}

}  // namespace vellumar::cli
