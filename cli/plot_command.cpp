#include <filesystem>
#include <optional>
#include <system_error>
#include <string>

#include "cli/commands.h"
#include "engine/exit_status.h"
#include "cli/path_plot.h"
#include "cli/recording_files.h"
#include "cli/text_format.h"
#include "cli/trace_summary.h"
#include "trace/atomic_file_writer.h"
#include "trace/trace_error.h"
#include "trace/trace_file_pair.h"
#include "trace/utf8_path.h"

namespace vellumar::cli {

namespace {

std::string SizeText(std::int64_t width, std::int64_t height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

// The primary monitor from the desktop asked for; without one, the smallest
// monitor from 0,0 that holds the path, or the path's own extent where none
// does.
Outline MonitorOutline(Desktop* desktop, const PixelBox& box) {
    if (desktop != nullptr) {
        const ScreenSize screen = desktop->PrimaryScreen();
        return {0, 0, screen.width, screen.height,
                "primary monitor, " + SizeText(screen.width, screen.height)};
    }
    if (const std::optional<MonitorSize> needed = SmallestMonitor(box)) {
        return {0, 0, needed->width, needed->height,
                "no desktop asked: the smallest monitor\nfrom 0,0 that holds the path, " +
                    SizeText(needed->width, needed->height)};
    }
    const std::int64_t width = std::int64_t{box.max_x} - box.min_x + 1;
    const std::int64_t height = std::int64_t{box.max_y} - box.min_y + 1;
    return {box.min_x, box.min_y, width, height,
            "no desktop asked: the path's extent,\n" + SizeText(width, height)};
}

// Whether the picture would land on a file of the pair: compared as files
// (device and inode, or the file's index on Windows), so another spelling, a
// path through ".." or a link is caught as well as the same name.
std::optional<std::filesystem::path> PairFileAt(const std::filesystem::path& output,
                                                const RecordingFiles& files) {
    for (const std::filesystem::path& file : {files.trace, files.step}) {
        const std::filesystem::path resolved = ResolveCaseInsensitive(file);
        std::error_code error;
        // An output that does not exist yet matches neither file. A failed comparison sets the
        // error code instead of throwing, and counts as no match.
        if (std::filesystem::equivalent(output, resolved, error) && !error) return resolved;
    }
    return std::nullopt;
}

}  // namespace

int RunPlot(CommandContext& context, const PlotOptions& options) {
    const RecordingFiles files = RecordingFilesFor(options.name);
    LoadedRecording recording;
    try {
        recording = LoadRecording(files);
    } catch (const TraceError& error) {
        return Fail(context, error.what());
    }
    if (recording.count == 0) {
        return Fail(context, "Nothing to plot: " + Shown(files.trace) + " holds no samples");
    }
    bool desktop_failed = false;
    const std::unique_ptr<Desktop> desktop = OpenAskedDesktop(context, desktop_failed);
    if (desktop_failed) return kExitFailure;

    PlotInput input;
    input.table = &recording.table;
    input.title = Shown(files.trace);
    input.interval_ms = options.interval_ms;
    input.monitor = MonitorOutline(desktop.get(), *Summarise(recording.table).box);
    const Plot plot = DrawPlot(input);
    // The picture itself is then the output: no line of words goes with it.
    if (options.output == "-" || options.output == "/dev/stdout") {
        context.out.write(plot.svg.data(), static_cast<std::streamsize>(plot.svg.size()));
        return kExitSuccess;
    }
    const std::filesystem::path output = Utf8Path(options.output);
    if (const auto pair_file = PairFileAt(output, files)) {
        return Fail(context, "The picture would replace " + Shown(*pair_file) +
                                 ", a file of the recording it draws; give -o another file");
    }
    try {
        AtomicFileWriter writer(output);
        writer.Write(plot.svg.data(), plot.svg.size());
        writer.Commit();
    } catch (const TraceError& error) {
        return Fail(context, error.what());
    }
    context.out << "Plotted " << CountOf(recording.count, "sample", "samples") << " of " << Shown(files.trace)
                << " to " << Shown(output) << '\n';
    return kExitSuccess;
}

}  // namespace vellumar::cli
