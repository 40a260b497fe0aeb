#pragma once

#include "timer/MMTimeru.h"

namespace vellumar {

// The settings the program's two timers are created with (interval 5,
// resolution 10; PeriodMin 1 and PeriodMax 65535 written and ignored). The
// interval is then set from the interval sliders or the command line.
inline void ApplyStoredTimerSettings(MMTimer& timer) {
    timer.SetInterval(5);
    timer.SetResolution(10);
    timer.SetPeriodMin(1);
    timer.SetPeriodMax(65535);
}

}  // namespace vellumar
