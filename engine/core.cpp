#include "engine/core.h"

#include <string>
#include <utility>

namespace vellumar {

namespace {
constexpr const char* kBusy = "Another recording or replay is running; stop it first.";
}

// The desktop and the lock are borrowed and must outlive the core.
Core::Core(Desktop& desktop, TimerService& timers, ReplayLock* replay_lock)
    : desktop_(desktop), replay_lock_(replay_lock), recorder_(desktop, timers), replayer_(desktop, timers) {}

Activity Core::State() const {
    if (recorder_.Running()) return Activity::Recording;
    if (replayer_.Running()) return Activity::Replaying;
    return Activity::Idle;
}

void Core::Require(Activity activity, const char* refusal) const {
    if (State() != activity) throw CommandRefused(refusal);
}

void Core::RequireRecordingPossible() const { static_cast<void>(RecordingReader(desktop_)); }

void Core::StartRecording(const RecordingParameters& parameters, RecordingSink& sink) {
    Require(Activity::Idle, kBusy);
    RequireRecordingPossible();
    recorder_.Start(parameters, sink);
}

void Core::StopRecording() {
    Require(Activity::Recording, "No recording is running.");
    recorder_.Stop();
}

void Core::TakeReplayLock() {
    if (replay_lock_ == nullptr) return;
    const ReplayLockResult result = replay_lock_->Take();
    switch (result.outcome) {
        case ReplayLockResult::Outcome::Taken: return;
        case ReplayLockResult::Outcome::HeldElsewhere:
            // The text names the holder here, and may be empty; for Failed it ends the sentence.
            throw CommandRefused("Another replay is running on this desktop (" +
                                 (result.text.empty() ? std::string("a Vellumar10 program") : result.text) +
                                 "); stop it first.");
        case ReplayLockResult::Outcome::Failed:
            throw std::runtime_error("Cannot tell whether another replay runs on this desktop: the lock " +
                                     result.text + ".");
    }
}

void Core::StartReplay(PlayTable table, const ReplayParameters& parameters, ReplayEvents& events) {
    Require(Activity::Idle, kBusy);
    TakeReplayLock();
    try {
        ReplayParameters decided = parameters;
        decided.stop_on_escape = EscapeStopsReplay(desktop_.Abilities());
        replayer_.Start(std::move(table), decided, events);
    } catch (...) {
        if (replay_lock_ != nullptr) replay_lock_->Release();
        throw;
    }
}

ReplayEnd Core::StopReplay() {
    Require(Activity::Replaying, "No replay is running.");
    const ReplayEnd end = replayer_.Stop();
    // Only now: the buttons are up, so the next replay meets none held.
    if (replay_lock_ != nullptr) replay_lock_->Release();
    return end;
}

bool Core::Preview(Pixel target) {
    // Moving the pointer would disturb a recording or a replay.
    Require(Activity::Idle, kBusy);
    return desktop_.PlacePointer(target);
}

}  // namespace vellumar
