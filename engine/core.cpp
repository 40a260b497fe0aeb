#include "engine/core.h"

#include <utility>

namespace vellumar {

namespace {
constexpr const char* kBusy = "Another recording or replay is running; stop it first.";
}

Core::Core(Desktop& desktop, TimerService& timers)
    : desktop_(desktop), recorder_(desktop, timers), replayer_(desktop, timers) {}

Activity Core::State() const {
    if (recorder_.Running()) return Activity::Recording;
    if (replayer_.Running()) return Activity::Replaying;
    return Activity::Idle;
}

void Core::Require(Activity activity, const char* refusal) const {
    if (State() != activity) throw CommandRefused(refusal);
}

void Core::StartRecording(const RecordingParameters& parameters, RecordingSink& sink) {
    Require(Activity::Idle, kBusy);
    if (!desktop_.Abilities().reads_pointer) {
        if (std::string how = desktop_.HowToReadPointer(); !how.empty()) throw std::runtime_error(how);
        throw std::runtime_error("Recording is not possible on this desktop (" + desktop_.Name() +
                                 "): it does not let a program read the pointer and the buttons.");
    }
    recorder_.Start(parameters, sink);
}

void Core::StopRecording() {
    Require(Activity::Recording, "No recording is running.");
    recorder_.Stop();
}

void Core::StartReplay(PlayTable table, const ReplayParameters& parameters, ReplayEvents& events) {
    Require(Activity::Idle, kBusy);
    replayer_.Start(std::move(table), parameters, events);
}

ReplayEnd Core::StopReplay() {
    Require(Activity::Replaying, "No replay is running.");
    return replayer_.Stop();
}

bool Core::Preview(Pixel target) {
    Require(Activity::Idle, kBusy);
    return desktop_.PlacePointer(target);
}

}  // namespace vellumar
