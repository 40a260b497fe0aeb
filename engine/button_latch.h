#pragma once

#include <cstdint>

namespace vellumar {

// What one button shows in the samples, so that a click shorter than the
// recording interval is recorded (platform/desktop.h, PointerReading). Each
// press the desktop counted becomes a sample with the button down; when a
// sample already shows it down, a press still owed first needs a sample with
// it up, so two clicks never merge into one long press. With nothing owed
// the sample shows the button as it is. Presses owed are shown one a sample
// and so come late by a tick or a few; none is lost.
class ButtonLatch {
public:
    // The button in the next sample, from one reading: down now, and the
    // presses counted since the previous reading.
    bool Next(bool down, std::uint32_t presses);
    // Before a recording's first sample: nothing shown, nothing owed.
    void Reset();

private:
    bool shown_ = false;
    std::uint32_t owed_ = 0;
};

}  // namespace vellumar
