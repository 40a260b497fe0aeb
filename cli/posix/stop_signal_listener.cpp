#include "cli/stop_signal_listener.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <thread>

namespace vellumar::cli {

struct StopSignalListener::State {
    std::function<void(StopSignal)> on_signal;
    // The signals handed on, and those the thread waits for: these and
    // SIGTERM, which also ends the wait when the listener goes.
    sigset_t handed_on{};
    sigset_t waited{};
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
    State& state = *state_;
    state.on_signal = std::move(on_signal);
    sigemptyset(&state.handed_on);
    for (const int number : {SIGINT, SIGTERM, SIGHUP}) {
        // A signal ignored on entry stays ignored, as whoever started the
        // program asked: nohup's SIGHUP, the SIGINT of a script's background job.
        struct sigaction current = {};
        if (sigaction(number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
        sigaddset(&state.handed_on, number);
    }
    state.waited = state.handed_on;
    sigaddset(&state.waited, SIGTERM);
    // Blocked, the signals stay pending until sigwait takes them: none is
    // lost between two of them, and none runs a handler.
    pthread_sigmask(SIG_BLOCK, &state.waited, &state.previous_mask);
    state.thread = std::thread([&state] {
        for (;;) {
            int number = 0;
            if (sigwait(&state.waited, &number) != 0) continue;
            if (state.closing.load()) return;
            if (sigismember(&state.handed_on, number) == 1) state.on_signal(StopSignalOf(number));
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
