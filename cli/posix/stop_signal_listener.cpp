#include "cli/stop_signal_listener.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <thread>

namespace vellumar::cli {

struct StopSignalListener::State {
    std::function<void(StopSignal)> on_signal;
    sigset_t signals{};
    sigset_t previous_mask{};
    std::atomic<bool> closing{false};
    std::thread thread;
};

namespace {

StopSignal StopSignalOf(int number) {
    switch (number) {
        case SIGINT: return StopSignal::Interrupt;
        case SIGHUP: return StopSignal::Hangup;
        default: return StopSignal::Terminate;
    }
}

}  // namespace

StopSignalListener::StopSignalListener(std::function<void(StopSignal)> on_signal)
    : state_(std::make_unique<State>()) {
    state_->on_signal = std::move(on_signal);
    sigemptyset(&state_->signals);
    for (const int number : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&state_->signals, number);
    // Blocked, the signals stay pending until sigwait takes them: none is
    // lost between two of them, and none runs a handler.
    pthread_sigmask(SIG_BLOCK, &state_->signals, &state_->previous_mask);
    State& state = *state_;
    state_->thread = std::thread([&state] {
        for (;;) {
            int number = 0;
            if (sigwait(&state.signals, &number) != 0) continue;
            if (state.closing.load()) return;
            state.on_signal(StopSignalOf(number));
        }
    });
}

StopSignalListener::~StopSignalListener() {
    state_->closing.store(true);
    // Sent to the listening thread alone, it ends the wait without reaching
    // the rest of the process.
    pthread_kill(state_->thread.native_handle(), SIGTERM);
    state_->thread.join();
    pthread_sigmask(SIG_SETMASK, &state_->previous_mask, nullptr);
}

}  // namespace vellumar::cli
