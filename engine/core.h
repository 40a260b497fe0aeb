#pragma once

#include <stdexcept>

#include "engine/recorder.h"
#include "engine/replayer.h"
#include "platform/desktop.h"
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

// The recorder and the replayer over one desktop, never both at once: the
// core owns the activity and refuses, whichever front end asks, a command it
// does not allow. Threads as for Recorder and Replayer: commands on one owner
// thread.
class Core {
public:
    Core(Desktop& desktop, TimerService& timers);

    Activity State() const;
    Desktop& desktop() { return desktop_; }
    // For the intervals and the offsets, which every activity allows.
    Recorder& recorder() { return recorder_; }
    Replayer& replayer() { return replayer_; }
    const Recorder& recorder() const { return recorder_; }
    const Replayer& replayer() const { return replayer_; }

    void StartRecording(const RecordingParameters& parameters, RecordingSink& sink);
    void StopRecording();
    void StartReplay(PlayTable table, const ReplayParameters& parameters, ReplayEvents& events);
    ReplayEnd StopReplay();
    // Puts the pointer on a sample's pixel (the start position's preview).
    bool Preview(Pixel target);

private:
    void Require(Activity activity, const char* refusal) const;

    Desktop& desktop_;
    Recorder recorder_;
    Replayer replayer_;
};

}  // namespace vellumar
