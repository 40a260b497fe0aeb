#pragma once

namespace vellumar::cli {

// Requests from outside to end or to stop the program, numbered as on Linux;
// the real-time signals (SIGRTMIN to SIGRTMAX) keep their own numbers. On
// Windows Ctrl+C and Ctrl+Break are Interrupt, closing the console, logging
// off and shutting down are Hangup.
enum class StopSignal {
    Hangup = 1,
    Interrupt = 2,
    Quit = 3,
    IllegalInstruction = 4,
    Trap = 5,
    Abort = 6,
    BusError = 7,
    FloatingPoint = 8,
    User1 = 10,
    SegmentationFault = 11,
    User2 = 12,
    BrokenPipe = 13,
    Alarm = 14,
    Terminate = 15,
    StackFault = 16,
    // Job control: Ctrl+Z, and a background job reading or writing the terminal.
    TerminalStop = 20,
    BackgroundRead = 21,
    BackgroundWrite = 22,
    CpuTimeLimit = 24,
    FileSizeLimit = 25,
    VirtualAlarm = 26,
    Profiling = 27,
    InputOutput = 29,
    PowerFailure = 30,
    BadSystemCall = 31,
};

// Whether the signal stops the program for a while (until SIGCONT) rather
// than ending it.
inline bool StopsForAWhile(StopSignal signal) {
    return signal == StopSignal::TerminalStop || signal == StopSignal::BackgroundRead ||
           signal == StopSignal::BackgroundWrite;
}

inline int ExitStatusFor(StopSignal signal) { return 128 + static_cast<int>(signal); }

}  // namespace vellumar::cli
