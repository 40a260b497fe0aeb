#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/button_latch.h"
#include "engine/interval_limits.h"
#include "platform/desktop.h"
#include "timer/MMTimeru.h"
#include "trace/trace_point.h"

namespace vellumar {

// One sample as the recorder took it.
struct RecordedSample {
    // Index of the sample, from 0.
    std::uint32_t index = 0;
    // What goes into the trace file. When the position could not be read the
    // last position read is kept (0,0 before any), docs/behaviour.md
    // "Recording keeps the last position".
    TracePoint point;
    bool position_read = false;
};

enum class RecordingEnd {
    Escape,
    // The desktop can no longer be read; Recorder::Failure says why.
    Lost,
};

// Where the samples go. Called on the timer thread, once per tick and in
// order; an implementation never waits there for another thread.
class RecordingSink {
public:
    virtual ~RecordingSink() = default;
    virtual void Take(const RecordedSample& sample) = 0;
    // The recording ended by itself (Esc, when asked for, or the desktop
    // lost); no sample follows.
    // The owner still calls Recorder::Stop on its own thread.
    virtual void Finished(RecordingEnd end) = 0;
};

struct RecordingParameters {
    // Milliseconds between samples.
    int interval_ms = kDefaultIntervalMs;
    // Ends the recording at the first tick after a press of Esc, before it
    // samples, where the desktop watches Esc (the command-line program; the
    // window has its Stop button).
    bool stop_on_escape = false;
};

// The desktop's reader of the pointer; throws std::runtime_error with the
// sentence for a person where the desktop has none.
PointerReader& RecordingReader(Desktop& desktop);

// Samples the pointer and both buttons once per tick of its timer: one
// reading of the desktop a tick, under a watch that lets the desktop read one
// tick ahead (WatchRequest::pointer_each_tick), and Esc only when asked to
// stop on it. The buttons go through a
// latch each, so a click between two ticks is recorded as a sample with the
// button down (engine/button_latch.h).
//
// Threads: Start, Stop and SetInterval on one owner thread; ticks on the
// timer thread. The tick's state is handed over by Start and Stop.
class Recorder {
public:
    Recorder(Desktop& desktop, TimerService& timers);
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Interval of the next and of a running recording.
    void SetInterval(int interval_ms);
    // Starts sampling into sink. Throws std::runtime_error with a sentence for
    // the user when the desktop cannot be read (RecordingReader) or the system
    // refuses the timer; nothing runs then.
    void Start(const RecordingParameters& parameters, RecordingSink& sink);
    // Returns once no tick runs and none follows. Does nothing when stopped.
    void Stop();
    bool Running() const { return running_; }
    // Why the last recording ended Lost, once stopped; empty otherwise.
    const std::string& Failure() const { return tick_.failure; }
    const MMTimer& Timer() const { return timer_; }
    // Samples taken since Start; exact once stopped.
    std::uint32_t Count() const { return count_.load(std::memory_order_relaxed); }

private:
    void Tick();
    void TakeLastPresses();
    void TakeSample(const PointerReading& reading);

    Desktop& desktop_;
    bool running_ = false;

    // The tick's own, handed over by Start and Stop.
    struct TickState {
        RecordingSink* sink = nullptr;
        PointerReader* reader = nullptr;
        std::unique_ptr<Watch> watch;
        bool finished = false;
        std::string failure;
        ButtonLatch left;
        ButtonLatch right;
        // Kept across recordings, as the position a failed read falls back on.
        Pixel last_position;
    } tick_;
    std::atomic<std::uint32_t> count_{0};

    // Declared last so it is destroyed first: no tick outlives the state it uses.
    MMTimer timer_;
};

}  // namespace vellumar
