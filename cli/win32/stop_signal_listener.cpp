#include "cli/stop_signal_listener.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace vellumar::cli {

struct StopSignalListener::State {
    std::function<void(StopSignal)> on_signal;
};

namespace {

// The console calls its control handler on a thread of its own, with no
// argument of ours: the one listener's callback is reached through here.
std::mutex listener_mutex;
std::condition_variable listener_gone;
const std::function<void(StopSignal)>* listener = nullptr;

// Windows ends the program as soon as the handler of a closing console
// returns, and at the latest after five seconds.
constexpr std::chrono::milliseconds kCloseGrace{4500};

BOOL WINAPI OnConsoleControl(DWORD event) {
    StopSignal signal = StopSignal::Interrupt;
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT: signal = StopSignal::Interrupt; break;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT: signal = StopSignal::Hangup; break;
        default: return FALSE;
    }
    std::unique_lock lock(listener_mutex);
    if (listener == nullptr) return FALSE;
    (*listener)(signal);
    if (signal == StopSignal::Hangup) {
        // Holds the program up until it has released the buttons and written
        // its recording, which ends the listener.
        listener_gone.wait_for(lock, kCloseGrace, [] { return listener == nullptr; });
    }
    return TRUE;
}

}  // namespace

StopSignalListener::StopSignalListener(std::function<void(StopSignal)> on_signal)
    : state_(std::make_unique<State>()) {
    state_->on_signal = std::move(on_signal);
    {
        const std::lock_guard lock(listener_mutex);
        listener = &state_->on_signal;
    }
    ::SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

StopSignalListener::~StopSignalListener() {
    {
        const std::lock_guard lock(listener_mutex);
        listener = nullptr;
    }
    listener_gone.notify_all();
    ::SetConsoleCtrlHandler(OnConsoleControl, FALSE);
}

}  // namespace vellumar::cli
