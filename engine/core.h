#pragma once

#include <stdexcept>

#include "engine/recorder.h"
#include "engine/replayer.h"
#include "platform/desktop.h"
#include "platform/replay_lock.h"
#include "timer/timer_service.h"

namespace vellumar {

enum class Activity { Idle, Recording, Replaying };

// A command the current activity does not allow (a second recording, a
// replay during a recording...). The window never offers such a command, so
// for it this marks a stale click; other front ends report it.
class CommandRefused : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// Esc stops a replay wherever the desktop watches it, whichever front end
// started it.
inline bool EscapeStopsReplay(const DesktopAbilities& abilities) { return abilities.watches_escape; }

// The recorder and the replayer over one desktop, never both at once: the
// core owns the activity and refuses, whichever front end asks, a command it
// does not allow. With a replay lock, a replay also needs the lock, so a
// second replay on the same desktop session, from any program, is refused
// naming the first; the lock is let go when the replay is stopped. Threads as
// for Recorder and Replayer: commands on one owner thread.
class Core {
public:
    Core(Desktop& desktop, TimerService& timers, ReplayLock* replay_lock = nullptr);

    Activity State() const;
    Desktop& desktop() { return desktop_; }
    // For the intervals and the offsets, which every activity allows.
    Recorder& recorder() { return recorder_; }
    Replayer& replayer() { return replayer_; }
    const Recorder& recorder() const { return recorder_; }
    const Replayer& replayer() const { return replayer_; }

    // Throws std::runtime_error with the sentence StartRecording would give
    // when the desktop cannot be recorded, for a front end that asks early.
    void RequireRecordingPossible() const;
    void StartRecording(const RecordingParameters& parameters, RecordingSink& sink);
    void StopRecording();
    // Refused (CommandRefused) while another replay holds the session's lock.
    // Whether Esc stops it is the core's to say (EscapeStopsReplay), not the
    // front end's.
    void StartReplay(PlayTable table, const ReplayParameters& parameters, ReplayEvents& events);
    ReplayEnd StopReplay();
    // Puts the pointer on a sample's pixel (the start position's preview).
    bool Preview(Pixel target);

private:
    void Require(Activity activity, const char* refusal) const;
    void TakeReplayLock();

    Desktop& desktop_;
    ReplayLock* replay_lock_;
    Recorder recorder_;
    Replayer replayer_;
};

}  // namespace vellumar
