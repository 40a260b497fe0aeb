#pragma once

#include "bench/timer/tick_record.h"

namespace vellumar::bench {

// Reference loops without MMTimer, each ticking on the calling thread until the
// record is complete. The grid starts when the loop is called.

// A periodic timerfd armed with an absolute first deadline, read in a loop.
void TimerfdLoop(TickRecord& record);

// clock_nanosleep to absolute deadlines, with timer slack 1 ns.
void ClockNanosleepLoop(TickRecord& record);

// sleep_for one period after each wake-up, with the default timer slack: what a
// timer without absolute deadlines does, drift included.
void SleepForLoop(TickRecord& record);

}  // namespace vellumar::bench
