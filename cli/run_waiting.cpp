/*
 * Turns the news WakeUp gathers into one blocking call, waiting again after each suspension until
 * the run finishes or an ending signal comes. Each round has its own ProgressLine, ended before
 * pause_and_resume runs.
 */
#include "cli/run_waiting.h"

#include <chrono>

#include "cli/progress_line.h"

namespace vellumar::cli {

namespace {

WakeUp::Reason WaitOnce(CommandContext& context, const std::function<std::string()>& progress_text) {
    if (!progress_text) return context.wake_up.Wait(std::nullopt);
    ProgressLine line(context.err);
    auto next_redraw = std::chrono::steady_clock::now();
    WakeUp::Reason reason = WakeUp::Reason::TimedOut;
    while (reason == WakeUp::Reason::TimedOut) {
        line.Show(progress_text());
        // Counted from the previous deadline rather than from now, so time spent drawing does not
        // lengthen the period.
        next_redraw += context.redraw_period;
        reason = context.wake_up.Wait(next_redraw);
    }
    line.Show(progress_text());
    line.End();
    return reason;
}

}  // namespace

WakeUp::Reason WaitForTheEnd(CommandContext& context, const std::function<std::string()>& progress_text,
                             const std::function<void()>& pause_and_resume) {
    for (;;) {
        const WakeUp::Reason reason = WaitOnce(context, progress_text);
        if (reason != WakeUp::Reason::Suspended) return reason;
        // Cleared before the pause, so a stop request that arrives during it is kept and ends the
        // next Wait at once.
        context.wake_up.Resumed();
        pause_and_resume();
    }
}

}  // namespace vellumar::cli
