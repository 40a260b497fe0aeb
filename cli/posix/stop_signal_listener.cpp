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

struct HandedOn {
    int number;
    StopSignal signal;
};

// Every signal whose default action ends or stops the program and that a
// program may catch, so none leaves a button held or a recording unwritten;
// the real-time signals besides. Those a fault raises (SIGSEGV, SIGBUS,
// SIGFPE, SIGILL, SIGTRAP, SIGSYS) are taken here when another process sends
// them; raised by a fault in a thread that blocks them, the system ends the
// program all the same, and the held-buttons guardian releases what it held.
constexpr HandedOn kHandedOn[] = {
    {SIGHUP, StopSignal::Hangup},          {SIGINT, StopSignal::Interrupt},
    {SIGQUIT, StopSignal::Quit},           {SIGILL, StopSignal::IllegalInstruction},
    {SIGTRAP, StopSignal::Trap},           {SIGABRT, StopSignal::Abort},
    {SIGBUS, StopSignal::BusError},        {SIGFPE, StopSignal::FloatingPoint},
    {SIGUSR1, StopSignal::User1},          {SIGSEGV, StopSignal::SegmentationFault},
    {SIGUSR2, StopSignal::User2},          {SIGPIPE, StopSignal::BrokenPipe},
    {SIGALRM, StopSignal::Alarm},          {SIGTERM, StopSignal::Terminate},
    {SIGSTKFLT, StopSignal::StackFault},   {SIGTSTP, StopSignal::TerminalStop},
    {SIGTTIN, StopSignal::BackgroundRead}, {SIGTTOU, StopSignal::BackgroundWrite},
    {SIGXCPU, StopSignal::CpuTimeLimit},   {SIGXFSZ, StopSignal::FileSizeLimit},
    {SIGVTALRM, StopSignal::VirtualAlarm}, {SIGPROF, StopSignal::Profiling},
    {SIGIO, StopSignal::InputOutput},      {SIGPWR, StopSignal::PowerFailure},
    {SIGSYS, StopSignal::BadSystemCall},
};

// The exit status is 128 plus the signal's number on this system.
constexpr bool NumberedAsHere() {
    for (const HandedOn& entry : kHandedOn) {
        if (static_cast<int>(entry.signal) != entry.number) return false;
    }
    return true;
}
static_assert(NumberedAsHere(), "StopSignal's numbers are this system's signal numbers");

StopSignal StopSignalOf(int number) {
    for (const HandedOn& entry : kHandedOn) {
        if (entry.number == number) return entry.signal;
    }
    if (number >= SIGRTMIN && number <= SIGRTMAX) return static_cast<StopSignal>(number);
    return StopSignal::Terminate;
}

void AddUnlessIgnored(sigset_t& set, int number) {
    // A signal ignored on entry stays ignored, as whoever started the
    // program asked: nohup's SIGHUP, the SIGINT of a script's background job.
    struct sigaction current = {};
    if (sigaction(number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) return;
    sigaddset(&set, number);
}

}  // namespace

StopSignalListener::StopSignalListener(std::function<void(StopSignal)> on_signal)
    : state_(std::make_unique<State>()) {
    State& state = *state_;
    state.on_signal = std::move(on_signal);
    sigemptyset(&state.handed_on);
    for (const HandedOn& entry : kHandedOn) AddUnlessIgnored(state.handed_on, entry.number);
    for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) AddUnlessIgnored(state.handed_on, number);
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
    // A write to a closed pipe raised SIGPIPE on the writing thread, where it
    // waits, blocked; the program has reported the failed write, so it is
    // taken here instead of ending the program once unblocked.
    sigset_t broken_pipe;
    sigemptyset(&broken_pipe);
    sigaddset(&broken_pipe, SIGPIPE);
    const struct timespec no_wait = {};
    while (sigtimedwait(&broken_pipe, nullptr, &no_wait) == SIGPIPE) {}
    pthread_sigmask(SIG_SETMASK, &state_->previous_mask, nullptr);
}

}  // namespace vellumar::cli
