#include <atomic>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>

#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/help_texts.h"
#include "cli/progress_line.h"
#include "cli/recording_files.h"
#include "cli/run_waiting.h"
#include "cli/text_format.h"
#include "engine/recorder.h"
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

    void Take(const RecordedSample& sample) override {
        const std::uint32_t taken = taken_.load(std::memory_order_relaxed);
        if (wanted_ && taken >= *wanted_) return;
        lines_.Append(sample.point);
        if (!sample.position_read) ++unread_positions_;
        taken_.store(taken + 1, std::memory_order_relaxed);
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

std::optional<std::uint32_t> WantedSamples(const RecordOptions& options) {
    if (!options.duration_seconds) return std::nullopt;
    // A hair below so 0.3 s at 20 ms gives 15 samples, not 16 from 15.000000000000002.
    const double samples = std::ceil(*options.duration_seconds * 1000.0 / options.interval_ms - 1e-9);
    return static_cast<std::uint32_t>(std::max(samples, 1.0));
}

// Creates and removes a file beside the trace file, so a folder that does not
// exist or cannot be written shows before the recording, not after it.
void CheckWritable(const RecordingFiles& files) {
    AtomicFileWriter probe(ResolveCaseInsensitive(files.trace));
}

std::string StopHint(const Desktop& desktop) {
    return desktop.Abilities().reads_keys ? "hold Esc or press Ctrl+C to stop"
                                          : "press Ctrl+C to stop (Esc cannot be read on this desktop)";
}

}  // namespace

int RunRecord(CommandContext& context, const RecordOptions& options) {
    context.listen_for_stop_signals();
    const RecordingFiles files = RecordingFilesFor(options.name);
    try {
        CheckWritable(files);
    } catch (const TraceError& error) {
        return Fail(context, error.what());
    }
    const std::unique_ptr<Desktop> desktop = OpenNeededDesktop(context);
    if (!desktop) return kExitFailure;
    if (!desktop->Abilities().reads_pointer) {
        if (std::string how = desktop->HowToReadPointer(); !how.empty()) return Fail(context, how);
        return Fail(context, "The " + desktop->Name() +
                                 " desktop does not let a program read the pointer, so it cannot record");
    }

    const std::optional<std::uint32_t> wanted = WantedSamples(options);
    SampleCollector collector(context.wake_up, wanted);
    Recorder recorder(*desktop, context.timers);
    try {
        recorder.Start({options.interval_ms, desktop->Abilities().reads_keys}, collector);
    } catch (const std::runtime_error& error) {
        return Fail(context, error.what());
    }
    std::function<std::string()> progress;
    if (context.err_is_terminal) {
        context.err << "Recording " << Shown(files.trace) << " every " << options.interval_ms << " ms; "
                    << StopHint(*desktop) << ".\n";
        progress = [&] {
            const std::uint32_t taken = collector.Taken();
            if (wanted) return ProgressText({taken, *wanted, 1, 1, options.interval_ms});
            return CountOf(taken, "sample", "samples") + ", " +
                   FormatLength(std::uint64_t{taken} * static_cast<std::uint64_t>(options.interval_ms));
        };
    }
    const WakeUp::Reason reason = WaitForTheEnd(context, progress);
    recorder.Stop();

    const std::uint32_t count = collector.Taken();
    try {
        WritePair(collector.Lines(), count, files.trace, files.step);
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
                                 CountOf(count, "sample", "samples") + " written to " + Shown(files.trace) +
                                 " and " + Shown(files.step) + ".");
    }
    context.out << "Recorded " << CountOf(count, "sample", "samples") << " ("
                << FormatLength(std::uint64_t{count} * static_cast<std::uint64_t>(options.interval_ms))
                << " at " << options.interval_ms << " ms) to " << Shown(files.trace) << " and "
                << Shown(files.step) << '\n';
    return reason == WakeUp::Reason::Signalled ? ExitStatusFor(*context.wake_up.ReceivedSignal())
                                               : kExitSuccess;
}

}  // namespace vellumar::cli
