#pragma once

#include <functional>
#include <memory>

#include "cli/stop_signal.h"

namespace vellumar::cli {

// While it lives, the requests to end or stop the program (on POSIX every
// catchable signal whose default is to end or to stop it, such as SIGINT,
// SIGTERM, SIGHUP, SIGPROF, SIGSEGV sent by another process, SIGTSTP, and the
// real-time signals; on Windows Ctrl+C, Ctrl+Break and closing the console) no longer
// end or stop it: each is handed to on_signal, on a thread of the listener's
// own, so the program can let go of the buttons and write what it recorded
// first. No work happens in a signal handler.
//
// On POSIX the signals are blocked in the thread that constructs it and in
// every thread started after, so construct it before any other thread starts.
class StopSignalListener {
public:
    explicit StopSignalListener(std::function<void(StopSignal)> on_signal);
    ~StopSignalListener();
    StopSignalListener(const StopSignalListener&) = delete;
    StopSignalListener& operator=(const StopSignalListener&) = delete;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace vellumar::cli
