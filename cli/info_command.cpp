#include <cstdint>
#include <optional>
#include <string>

#include "cli/commands.h"
#include "engine/exit_status.h"
#include "cli/json_writer.h"
#include "cli/recording_files.h"
#include "cli/text_format.h"
#include "cli/trace_summary.h"
#include "trace/trace_error.h"
#include "trace/trace_file_pair.h"
#include "trace/message_text.h"

namespace vellumar::cli {

namespace {

struct InfoFigures {
    TraceSummary summary;
    // Lines of the trace file beyond its count.
    std::uint64_t lines_beyond = 0;
    std::optional<ScreenSize> primary;
    int interval_ms = 20;
};

std::string SizeText(std::int64_t width, std::int64_t height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

std::string PressesText(const ButtonFigures& button, int interval_ms) {
    if (button.presses == 0) return "no presses";
    return CountOf(button.presses, "press", "presses") + ", the longest " +
           CountOf(button.longest_press, "sample", "samples") + " (" +
           FormatLength(std::uint64_t{button.longest_press} * static_cast<std::uint64_t>(interval_ms)) + ")";
}

void PrintRow(std::ostream& out, std::string_view label, const std::string& text) {
    constexpr std::size_t kLabelWidth = 18;
    out << label << std::string(kLabelWidth - label.size(), ' ') << text << '\n';
}

void PrintText(std::ostream& out, const RecordingFiles& files, const InfoFigures& figures) {
    const TraceSummary& summary = figures.summary;
    out << Shown(files.trace) << " and " << Shown(files.step) << ": a valid recording\n";
    if (figures.lines_beyond > 0) {
        PrintRow(out, "Lines beyond",
                 WithThousandsSeparators(figures.lines_beyond) +
                     " more lines than the count promises; they are not replayed (a write of the pair "
                     "cut off between its two files leaves a trace like this)");
    }
    PrintRow(
        out, "Samples",
        WithThousandsSeparators(summary.samples) + ", " +
            FormatLength(std::uint64_t{summary.samples} * static_cast<std::uint64_t>(figures.interval_ms)) +
            " at " + std::to_string(figures.interval_ms) + " ms");
    if (summary.stored_lines < summary.samples) {
        PrintRow(out, "Trace lines",
                 WithThousandsSeparators(summary.stored_lines) + " of " +
                     WithThousandsSeparators(summary.samples) + "; the other " +
                     WithThousandsSeparators(summary.samples - summary.stored_lines) +
                     " samples replay as 0,0 with no button down (a write of the pair cut off between "
                     "its two files leaves a trace like this beside the older count)");
    }
    if (!summary.box) {
        PrintRow(out, "Extent", "none: the recording holds no samples");
    } else {
        const PixelBox& box = *summary.box;
        PrintRow(
            out, "Extent",
            "x " + std::to_string(box.min_x) + " to " + std::to_string(box.max_x) + ", y " +
                std::to_string(box.min_y) + " to " + std::to_string(box.max_y) + " (" +
                SizeText(std::int64_t{box.max_x} - box.min_x + 1, std::int64_t{box.max_y} - box.min_y + 1) +
                " pixels)");
        const std::optional<MonitorSize> needed = SmallestMonitor(box);
        PrintRow(out, "Monitor needed",
                 needed
                     ? SizeText(needed->width, needed->height) + " from 0,0"
                     : "none from 0,0: samples lie left of or above the primary monitor, on a monitor there");
    }
    if (figures.primary) {
        const ScreenSize screen = *figures.primary;
        const bool fits = !summary.box || FitsOn(*summary.box, screen);
        PrintRow(out, "Primary monitor",
                 SizeText(screen.width, screen.height) +
                     (fits ? ": the recording fits" : ": the recording does not fit"));
    }
    PrintRow(out, "Left button", PressesText(summary.left, figures.interval_ms));
    PrintRow(out, "Right button", PressesText(summary.right, figures.interval_ms));
    if (summary.unknown.samples > 0) {
        PrintRow(out, "Unknown codes",
                 CountOf(summary.unknown.samples, "sample has", "samples have") +
                     " a button code outside 0 to 3: a replay injects nothing for such a sample and the "
                     "next, and the figures here count it as no button; the first is sample " +
                     std::to_string(summary.unknown.first_index) + " with code " +
                     std::to_string(summary.unknown.first_code));
    }
}

void WriteButton(JsonWriter& json, std::string_view key, const ButtonFigures& button, int interval_ms) {
    json.Key(key);
    json.BeginObject();
    json.Key("presses");
    json.Number(button.presses);
    json.Key("longest_press_samples");
    json.Number(button.longest_press);
    json.Key("longest_press_ms");
    json.Number(std::int64_t{button.longest_press} * interval_ms);
    json.EndObject();
}

void NumberOrNull(JsonWriter& json, bool present, std::int64_t value) {
    if (present) {
        json.Number(value);
    } else {
        json.Null();
    }
}

void WriteFileNames(JsonWriter& json, const RecordingFiles& files) {
    json.Key("trace_file");
    json.String(Shown(files.trace));
    json.Key("step_file");
    json.String(Shown(files.step));
}

void PrintJson(std::ostream& out, const RecordingFiles& files, const InfoFigures& figures) {
    const TraceSummary& summary = figures.summary;
    JsonWriter json(out);
    json.BeginObject();
    WriteFileNames(json, files);
    json.Key("valid");
    json.Bool(true);
    json.Key("samples");
    json.Number(summary.samples);
    json.Key("stored_lines");
    json.Number(summary.stored_lines);
    json.Key("lines_beyond_count");
    json.Number(static_cast<std::int64_t>(figures.lines_beyond));
    json.Key("interval_ms");
    json.Number(figures.interval_ms);
    json.Key("length_ms");
    json.Number(std::int64_t{summary.samples} * figures.interval_ms);
    json.Key("bounding_box");
    if (summary.box) {
        const PixelBox& box = *summary.box;
        json.BeginObject();
        json.Key("min_x");
        json.Number(box.min_x);
        json.Key("min_y");
        json.Number(box.min_y);
        json.Key("max_x");
        json.Number(box.max_x);
        json.Key("max_y");
        json.Number(box.max_y);
        json.EndObject();
    } else {
        json.Null();
    }
    json.Key("monitor_needed");
    const std::optional<MonitorSize> needed = summary.box ? SmallestMonitor(*summary.box) : MonitorSize{0, 0};
    if (needed) {
        json.BeginObject();
        json.Key("width");
        json.Number(needed->width);
        json.Key("height");
        json.Number(needed->height);
        json.EndObject();
    } else {
        json.Null();
    }
    if (figures.primary) {
        json.Key("primary_monitor");
        json.BeginObject();
        json.Key("width");
        json.Number(figures.primary->width);
        json.Key("height");
        json.Number(figures.primary->height);
        json.Key("fits");
        json.Bool(!summary.box || FitsOn(*summary.box, *figures.primary));
        json.EndObject();
    }
    WriteButton(json, "left_button", summary.left, figures.interval_ms);
    WriteButton(json, "right_button", summary.right, figures.interval_ms);
    json.Key("unknown_codes");
    json.BeginObject();
    json.Key("samples");
    json.Number(summary.unknown.samples);
    const bool any_unknown = summary.unknown.samples > 0;
    json.Key("first_sample");
    NumberOrNull(json, any_unknown, summary.unknown.first_index);
    json.Key("first_code");
    NumberOrNull(json, any_unknown, summary.unknown.first_code);
    json.EndObject();
    json.EndObject();
    json.Finish();
}

void PrintInvalidJson(std::ostream& out, const RecordingFiles& files, const std::string& error) {
    JsonWriter json(out);
    json.BeginObject();
    WriteFileNames(json, files);
    json.Key("valid");
    json.Bool(false);
    json.Key("error");
    json.String(error);
    json.EndObject();
    json.Finish();
}

}  // namespace

int RunInfo(CommandContext& context, const InfoOptions& options) {
    // Named as found on disk: "info mixed" reads Mixed.TRC where that is there.
    const RecordingFiles asked = RecordingFilesFor(options.name);
    const RecordingFiles files{ResolveCaseInsensitive(asked.trace), ResolveCaseInsensitive(asked.step)};
    InfoFigures figures;
    figures.interval_ms = options.interval_ms;
    try {
        const LoadedRecording recording = LoadRecording(files);
        figures.summary = Summarise(recording.table);
        figures.lines_beyond = LinesBeyondCount(files.trace, recording.count);
    } catch (const TraceError& error) {
        if (options.json) PrintInvalidJson(context.out, files, error.what());
        return Fail(context, error.what());
    }
    bool desktop_failed = false;
    const std::unique_ptr<Desktop> desktop = OpenAskedDesktop(context, desktop_failed);
    if (desktop_failed) return kExitFailure;
    if (desktop) figures.primary = desktop->PrimaryScreen();
    if (options.json) {
        PrintJson(context.out, files, figures);
    } else {
        PrintText(context.out, files, figures);
    }
    return kExitSuccess;
}

}  // namespace vellumar::cli
