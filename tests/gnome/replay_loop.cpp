/*
 * Builds pointer events along a straight path and plays them on a desktop at a steady pace.
 * PathReplay turns button codes into presses and releases, assuming both buttons start up.
 * PlayAsReplayer injects such events on the calling thread, blocks until they end, and finishes by
 * releasing both buttons.
 */
#include "tests/gnome/replay_loop.h"

#include <thread>

namespace vellumar::testing {

namespace {

// Only a change makes an action: codes 1, 3, 2 in a row press left, press right, then release
// left.
ButtonAction Change(bool was_down, bool down) {
    if (was_down == down) return ButtonAction::Keep;
    return down ? ButtonAction::Press : ButtonAction::Release;
}

}  // namespace

ReplayOutcome PlayAsReplayer(Desktop& desktop, const std::vector<PointerEvent>& events,
                             std::chrono::milliseconds interval,
                             const std::function<void(std::size_t)>& before_tick) {
    ReplayOutcome outcome;
    auto deadline = std::chrono::steady_clock::now();
    for (std::size_t tick = 0; tick < events.size(); ++tick) {
        // Counting from the previous deadline, not from now, keeps one late tick from shifting the
        // rest.
        deadline += interval;
        std::this_thread::sleep_until(deadline);
        if (before_tick) before_tick(tick);
        const InjectionResult result = desktop.Inject(events[tick]);
        if (!result.ok()) {
            outcome.failure = result.failure;
            break;
        }
        ++outcome.played;
    }
    const InjectionResult release =
        desktop.Inject(PointerEvent{std::nullopt, ButtonAction::Release, ButtonAction::Release});
    // A failure from the loop is kept, as it came first.
    if (!release.ok() && outcome.failure.empty()) outcome.failure = release.failure;
    return outcome;
}

std::vector<PointerEvent> PathReplay(Pixel from, Pixel to, std::size_t samples,
                                     const std::vector<int>& codes) {
    std::vector<PointerEvent> events;
    int previous = 0;
    for (std::size_t index = 0; index < samples; ++index) {
        const auto share = [&](std::int32_t a, std::int32_t b) {
            // Five samples from 0 to 10 give 0, 2, 5, 7, 10. A single sample divides by 1 and
            // stays at the start.
            return static_cast<std::int32_t>(
                a + (static_cast<std::int64_t>(b) - a) * static_cast<std::int64_t>(index) /
                        static_cast<std::int64_t>(samples > 1 ? samples - 1 : 1));
        };
        // codes needs at least one entry, since its size is the divisor.
        const int code = codes[index % codes.size()];
        events.push_back(PointerEvent{Pixel{share(from.x, to.x), share(from.y, to.y)},
                                      Change((previous & 1) != 0, (code & 1) != 0),
                                      Change((previous & 2) != 0, (code & 2) != 0)});
        previous = code;
    }
    return events;
}

}  // namespace vellumar::testing
