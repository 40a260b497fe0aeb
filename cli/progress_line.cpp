/*
 * Words the state of a run as one line with a bar, and redraws such a line in place on a terminal.
 * ProgressText takes its time left from MillisecondsLeft, while ProgressLine knows nothing of runs
 * and shows whatever text it is given.
 */
#include "cli/progress_line.h"

#include <algorithm>

#include "cli/text_format.h"
#include "trace/message_text.h"

namespace vellumar::cli {

namespace {

constexpr std::uint32_t kBarWidth = 24;

}  // namespace

std::uint64_t MillisecondsLeft(const Progress& progress) {
    const std::uint64_t in_this_pass = progress.total - std::min(progress.position, progress.total);
    const std::uint64_t later_passes = progress.passes > progress.pass ? progress.passes - progress.pass : 0;
    // At 40 of 100 in pass 1 of 3, 60 ticks are left here and 2 * 101 after it: 262 ticks, or
    // 5,240 ms at 20 ms.
    const std::uint64_t ticks = in_this_pass + later_passes * (std::uint64_t{progress.total} + 1);
    return ticks * static_cast<std::uint64_t>(progress.interval_ms);
}

std::string ProgressText(const Progress& progress) {
    const std::uint32_t position = std::min(progress.position, progress.total);
    // Rounded down, so the bar is full only at the end: 99 of 100 fills 23 of 24. The product is
    // taken in 64 bits, and a total of 0 shows a full bar instead of dividing by it.
    const std::uint32_t filled =
        progress.total == 0
            ? kBarWidth
            : static_cast<std::uint32_t>(std::uint64_t{position} * kBarWidth / progress.total);
    std::string text(1, '[');
    text.append(filled, '#').append(kBarWidth - filled, '.').append("]  ");
    text += WithThousandsSeparators(position) + " / " + WithThousandsSeparators(progress.total);
    if (progress.passes == 0) {
        text += "  pass " + WithThousandsSeparators(progress.pass) + ", until stopped";
        return text;
    }
    if (progress.passes > 1) {
        text += "  pass " + WithThousandsSeparators(progress.pass) + " of " +
                WithThousandsSeparators(progress.passes);
    }
    text += "  " + FormatClock(MillisecondsLeft(progress)) + " left";
    return text;
}

void ProgressLine::Show(const std::string& text) {
    // Blanks cover what a longer line before left; a terminal without
    // cursor controls understands them too.
    const std::size_t padding = shown_length_ > text.size() ? shown_length_ - text.size() : 0;
    terminal_ << '\r' << text << std::string(padding, ' ') << std::flush;
    shown_length_ = text.size();
    shown_ = true;
}

void ProgressLine::End() {
    // Without a line shown since the last End nothing is written, so a second call adds no blank
    // line.
    if (shown_) terminal_ << '\n' << std::flush;
    shown_ = false;
    shown_length_ = 0;
}

}  // namespace vellumar::cli
