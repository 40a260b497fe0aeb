#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/desktop.h"

namespace vellumar::testing {

struct ReplayOutcome {
    // Events injected with success.
    std::size_t played = 0;
    // The failed injection's sentence; empty when every event went in.
    std::string failure;
};

// Plays the events one per tick on absolute deadlines, as the engine's
// replayer does with a desktop: the first failed injection ends the replay,
// and every end injects the release of both buttons. before_tick runs ahead
// of each tick with its index (the person's hand, in a test).
ReplayOutcome PlayAsReplayer(Desktop& desktop, const std::vector<PointerEvent>& events,
                             std::chrono::milliseconds interval,
                             const std::function<void(std::size_t)>& before_tick = {});

// A replay's events for samples spread evenly along a straight path, with
// the button changes a recording of these button codes (1 left, 2 right, 3
// both; one per sample, repeated) makes.
std::vector<PointerEvent> PathReplay(Pixel from, Pixel to, std::size_t samples,
                                     const std::vector<int>& codes);

}  // namespace vellumar::testing
