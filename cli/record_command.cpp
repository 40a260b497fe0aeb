#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <system_error>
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
#include "engine/stop_hint.h"
#include "trace/atomic_file_writer.h"
#include "trace/trace_error.h"
#include "trace/trace_file_pair.h"
#include "trace/trace_lines.h"

namespace vellumar::cli {

namespace {

// Keeps the samples, and no more than the duration asks for: the samples
// taken between the last one wanted and the timer's stop are dropped, so a
// duration always gives the same count.
class SampleCollector final : public RecordingSink {
public:
    SampleCollector(WakeUp& wake_up, std::optional<std::uint32_t> wanted)
        : wake_up_(wake_up), wanted_(wanted) {}

    // The count is loaded and stored in two steps, which is right only while one thread at a time
    // calls this. It is atomic because the progress text reads it meanwhile; relaxed order is
    // enough, as the lines themselves are not read until the recorder has stopped.
    void Take(const RecordedSample& sample) override {
        const std::uint32_t taken = taken_.load(std::memory_order_relaxed);
        if (wanted_ && taken >= *wanted_) return;
        lines_.Append(sample.point);
        // The sample is kept even so, which leaves the count and the timing of the recording
        // intact; RunRecord reports the number at the end.
        if (!sample.position_read) ++unread_positions_;
        taken_.store(taken + 1, std::memory_order_relaxed);
        // Reached once, on the last sample wanted, since later ones return at the top. With 15
        // wanted, the sample that finds 14 taken ends the wait.
        if (wanted_ && taken + 1 == *wanted_) wake_up_.Finished();
    }
    void Finished(RecordingEnd) override { wake_up_.Finished(); }

    std::uint32_t Taken() const { return taken_.load(std::memory_order_relaxed); }
    // Only once the recorder has stopped.
    const TraceLines& Lines() const { return lines_; }
    std::uint32_t UnreadPositions() const { return unread_positions_; }

private:
    WakeUp& wake_up_;
    const std::optional<std::uint32_t> wanted_;
    TraceLines lines_;
    std::uint32_t unread_positions_ = 0;
    std::atomic<std::uint32_t> taken_{0};
};

// Without a duration there is no limit. A part of an interval counts as a whole one, so 0.05 s at
// 20 ms is 2.5 and gives 3 samples, and even the shortest duration gives one.
std::optional<std::uint32_t> WantedSamples(const RecordOptions& options) {
    if (!options.duration_seconds) return std::nullopt;
    // A hair below so 0.3 s at 20 ms gives 15 samples, not 16 from 15.000000000000002.
    const double samples = std::ceil(*options.duration_seconds * 1000.0 / options.interval_ms - 1e-9);
    return static_cast<std::uint32_t>(std::max(samples, 1.0));
}

// Creates and removes a temporary file beside each file of the pair, so a
// folder that does not exist or cannot be written, or a folder standing
// where a file goes, shows before the recording, not after it.
void CheckWritable(const RecordingFiles& files) {
    const AtomicFileWriter trace_probe(ResolveCaseInsensitive(files.trace));
    const AtomicFileWriter step_probe(ResolveCaseInsensitive(files.step));
}

std::string PairText(const std::filesystem::path& trace, const std::filesystem::path& step) {
    return Shown(trace) + " and " + Shown(step);
}

// What of the pair exists already, named as on disk; empty when neither.
std::string ExistingText(const RecordingFiles& files) {
    const std::filesystem::path trace = ResolveCaseInsensitive(files.trace);
    const std::filesystem::path step = ResolveCaseInsensitive(files.step);
    std::error_code error;
    const bool trace_exists = std::filesystem::exists(trace, error);
    const bool step_exists = std::filesystem::exists(step, error);
    if (trace_exists && step_exists) return "A recording " + PairText(trace, step) + " exists already";
    if (trace_exists) return "A trace file " + Shown(trace) + " exists already";
    if (step_exists) return "A step file " + Shown(step) + " exists already";
    return "";
}

// Sleeps the delay out; false when a signal came meanwhile.
bool WaitOutTheDelay(CommandContext& context, const RecordOptions& options, const RecordingFiles& files) {
    if (options.delay_seconds <= 0) return true;
    if (context.err_is_terminal) {
        context.err << "Recording " << Shown(files.trace) << " starts in "
                    << FormatLength(static_cast<std::uint64_t>(std::llround(options.delay_seconds * 1000)))
                    << ".\n";
    }
    // Fixed once, before the loop, so time spent suspended counts towards the delay: of 10
    // seconds, 4 waited and 3 stopped leave 3 to wait.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                               std::chrono::duration<double>(options.delay_seconds));
    for (;;) {
        const WakeUp::Reason reason = context.wake_up.Wait(deadline);
        if (reason == WakeUp::Reason::Signalled) return false;
        if (reason != WakeUp::Reason::Suspended) return true;
        context.wake_up.Resumed();
        context.stop_until_continued();
    }
}

// The exit status of a refusal where the pair exists and is not to be
// replaced, or cannot be written.
std::optional<int> RefuseThePair(CommandContext& context, const RecordOptions& options,
                                 const RecordingFiles& files) {
    if (!options.overwrite) {
        if (const std::string existing = ExistingText(files); !existing.empty()) {
            return Fail(context, existing + "; give --overwrite (-f) to replace it");
        }
    }
    try {
        CheckWritable(files);
    } catch (const TraceError& error) {
        return Fail(context, error.what());
    }
    return std::nullopt;
}

// On a terminal: says how to stop, and gives the progress line's text; else
// nothing.
std::function<std::string()> RecordingProgress(CommandContext& context, const RecordOptions& options,
                                               const RecordingFiles& files, const Desktop& desktop,
                                               const SampleCollector& collector,
                                               std::optional<std::uint32_t> wanted) {
    if (!context.err_is_terminal) return {};
    context.err << "Recording " << Shown(files.trace) << " every " << options.interval_ms << " ms; "
                << *StopHint(desktop.Abilities(), Activity::Recording, FrontEnd::CommandLine) << ".\n";
    return [&collector, wanted, interval_ms = options.interval_ms] {
        const std::uint32_t taken = collector.Taken();
        if (wanted) return ProgressText({taken, *wanted, 1, 1, interval_ms});
        return CountOf(taken, "sample", "samples") + ", " +
               FormatLength(std::uint64_t{taken} * static_cast<std::uint64_t>(interval_ms));
    };
}

// Writes what was recorded, and says so: its exit status.
int WriteTheRecording(CommandContext& context, const RecordOptions& options, const RecordingFiles& files,
                      const SampleCollector& collector, const Recorder& recorder, WakeUp::Reason reason) {
    const std::uint32_t count = collector.Taken();
    WrittenPair written;
    try {
        written = WritePair(collector.Lines(), count, files.trace, files.step);
    } catch (const TraceError& error) {
        return Fail(context, error.what());
    }
    if (collector.UnreadPositions() > 0) {
        context.err
            << kProgramName << ": the pointer could not be read at "
            << CountOf(collector.UnreadPositions(), "sample", "samples")
            << " (it was on a screen this desktop does not drive); they hold the last position read\n";
    }
    // What was recorded before the desktop was lost is written all the same.
    if (!recorder.Failure().empty()) {
        return Fail(context, recorder.Failure() + " The recording ended; " +
                                 CountOf(count, "sample", "samples") + " written to " +
                                 PairText(written.trace, written.step) + ".");
    }
    if (reason == WakeUp::Reason::Signalled) {
        context.err << kProgramName << ": record interrupted; " << CountOf(count, "sample", "samples")
                    << " written to " << PairText(written.trace, written.step) << '\n';
    }
    context.out << "Recorded " << CountOf(count, "sample", "samples") << " ("
                << FormatLength(std::uint64_t{count} * static_cast<std::uint64_t>(options.interval_ms))
                << " at " << options.interval_ms << " ms) to " << PairText(written.trace, written.step)
                << '\n';
    return reason == WakeUp::Reason::Signalled ? ExitStatusFor(*context.wake_up.ReceivedSignal())
                                               : kExitSuccess;
}

}  // namespace

int RunRecord(CommandContext& context, const RecordOptions& options) {
    context.listen_for_stop_signals();
    const RecordingFiles files = RecordingFilesFor(options.name);
    if (const std::optional<int> refused = RefuseThePair(context, options, files)) return *refused;
    const std::unique_ptr<Desktop> desktop = OpenNeededDesktop(context);
    if (!desktop) return kExitFailure;
    // Said before the delay, which would be waited out for nothing.
    Core core(*desktop, context.timers);
    try {
        core.RequireRecordingPossible();
    } catch (const std::runtime_error& error) {
        return Fail(context, error.what());
    }
    if (!WaitOutTheDelay(context, options, files)) {
        context.err << kProgramName << ": record interrupted before its first sample; nothing was written\n";
        return ExitStatusFor(*context.wake_up.ReceivedSignal());
    }

    const std::optional<std::uint32_t> wanted = WantedSamples(options);
    SampleCollector collector(context.wake_up, wanted);
    try {
        core.StartRecording({.interval_ms = options.interval_ms, .stop_on_escape = true}, collector);
    } catch (const std::exception& error) {
        return Fail(context, error.what());
    }
    // A recording holds no button: stopped, it only takes no samples.
    const WakeUp::Reason reason =
        WaitForTheEnd(context, RecordingProgress(context, options, files, *desktop, collector, wanted),
                      context.stop_until_continued);
    core.StopRecording();
    return WriteTheRecording(context, options, files, collector, core.recorder(), reason);
}

}  // namespace vellumar::cli
