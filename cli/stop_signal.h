#pragma once

namespace vellumar::cli {

// Requests to end the program from outside, numbered as on POSIX. On Windows
// Ctrl+C and Ctrl+Break are Interrupt, closing the console, logging off and
// shutting down are Hangup.
enum class StopSignal { Hangup = 1, Interrupt = 2, Terminate = 15 };

inline int ExitStatusFor(StopSignal signal) { return 128 + static_cast<int>(signal); }

}  // namespace vellumar::cli
