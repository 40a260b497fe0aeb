/*
 * Spreads the counted presses over successive samples, carrying those not yet shown in owed_.
 */
#include "engine/button_latch.h"

#include <limits>

namespace vellumar {

bool ButtonLatch::Next(bool down, std::uint32_t presses) {
    // Stays at the largest value instead of wrapping round to a small one.
    owed_ = presses > std::numeric_limits<std::uint32_t>::max() - owed_
                ? std::numeric_limits<std::uint32_t>::max()
                : owed_ + presses;
    if (shown_) {
        // Two presses in one reading show as down, up, down over three samples.
        shown_ = owed_ == 0 && down;
    } else if (owed_ > 0) {
        --owed_;
        shown_ = true;
    } else {
        shown_ = down;
    }
    return shown_;
}

void ButtonLatch::Reset() {
    shown_ = false;
    owed_ = 0;
}

}  // namespace vellumar
