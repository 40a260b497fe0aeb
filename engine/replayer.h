#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/interval_limits.h"
#include "platform/desktop.h"
#include "timer/MMTimeru.h"
#include "trace/play_table.h"

namespace vellumar {

enum class ReplayEnd {
    // Every pass played to its end.
    Completed,
    // Esc was held at a tick.
    Escape,
    // The owner called Stop while it ran.
    Stopped,
    // The person moved the mouse, where the desktop notices it.
    TakenBack,
    // The desktop refused an injection; the reason comes with it.
    Failed,
};

// What a replay reports. Called on the timer thread; an implementation never
// waits there for another thread.
class ReplayEvents {
public:
    virtual ~ReplayEvents() = default;
    // The progress position changed: samples played from the start of the
    // table in this pass (the first pass counts from the start sample), 0 at a
    // wrap. Ranges over 0 to the table's count.
    virtual void Progress(std::uint32_t position) = 0;
    // The replay ended by itself; its buttons have been released and the
    // desktop has confirmed that, or end is Failed and failure says what could
    // not be confirmed. The owner
    // still calls Replayer::Stop on its own thread, which then returns at once.
    // failure is empty unless end is Failed.
    virtual void Finished(ReplayEnd end, const std::string& failure) = 0;
};

struct ReplayParameters {
    // Milliseconds between samples.
    int interval_ms = kDefaultIntervalMs;
    // Sample the first pass starts at; later passes start at 0.
    std::uint32_t start = 0;
    // How many times the samples are played; 0 is forever (the window's
    // Loop), except for an empty table, which plays once. Between two passes one tick is spent on the wrap,
    // with no event and the buttons kept as they are.
    std::uint32_t passes = 1;
    // Ends the replay at the first tick after a press of Esc, where the
    // desktop watches Esc. Core sets it from the desktop's abilities for
    // every front end (Core::StartReplay).
    bool stop_on_escape = true;
};

// Plays a table of samples once per tick of its timer: the pointer moves to
// each sample (shifted by the offsets, through the normalisation of
// ReplayPixel) and the buttons change to the sample's code in the same event.
// Every end releases the buttons: both where the desktop drops the release of
// a button that is up, else only those the replay holds (docs/behaviour.md,
// "Releasing a button that is up"). The end then waits for the desktop to
// confirm that it took every event; where it cannot, the replay ends Failed
// with the desktop's sentence, so no front end says the buttons are up when
// they may not be.
//
// Threads: Start, Stop and SetInterval on one owner thread, SetOffset from
// any; ticks on the timer thread. The tick's state is handed over by Start
// and Stop.
class Replayer {
public:
    Replayer(Desktop& desktop, TimerService& timers);
    ~Replayer();
    Replayer(const Replayer&) = delete;
    Replayer& operator=(const Replayer&) = delete;

    // Interval of the next and of a running replay.
    void SetInterval(int interval_ms);
    // Pixels added to every sample from the next tick on, also while running.
    void SetOffsetX(std::int32_t x) { offset_x_.store(x, std::memory_order_relaxed); }
    void SetOffsetY(std::int32_t y) { offset_y_.store(y, std::memory_order_relaxed); }

    // Starts playing table, its clock once the desktop is ready for the first
    // sample (Desktop::PrepareReplay). A start beyond the table plays nothing
    // and ends at the first tick, as a finished pass does. Throws
    // std::runtime_error with a sentence for the user when the desktop cannot
    // get ready or the system refuses the timer; nothing runs then and the
    // table is released.
    void Start(PlayTable table, const ReplayParameters& parameters, ReplayEvents& events);
    // Ends the replay: returns once no tick runs and none follows, with its
    // buttons released, and the table released. Says how the replay ended
    // (Stopped when it was still running, Failed when the release it then
    // made was refused or not confirmed); does nothing more when stopped.
    ReplayEnd Stop();
    // Why the last replay failed, once stopped; empty unless it ended Failed.
    const std::string& Failure() const { return tick_.failure; }
    bool Running() const { return running_; }
    const MMTimer& Timer() const { return timer_; }
    // The table being played, empty once stopped; a replay never changes it,
    // so the owner thread may read it while ticks run.
    const PlayTable& Table() const { return tick_.table; }

private:
    void Tick();
    // Where a sample puts the pointer now: the offsets added, normalised.
    Pixel Target(const TracePoint& point);
    void Finish(ReplayEnd end, const std::string& failure);
    InjectionResult ReleaseButtons();
    InjectionResult InjectHeld(const PointerEvent& event);

    Desktop& desktop_;
    bool running_ = false;
    std::atomic<std::int32_t> offset_x_{0};
    std::atomic<std::int32_t> offset_y_{0};

    // The tick's own, handed over by Start and Stop.
    struct TickState {
        PlayTable table;
        ReplayEvents* events = nullptr;
        std::uint32_t index = 0;
        std::uint32_t progress = 0;
        std::uint32_t passes_left = 0;
        bool loop_forever = false;
        // From the start to the end of the ticks: Finish ends it on the timer
        // thread, Stop on the owner's where no tick did.
        std::unique_ptr<Watch> watch;
        // From the desktop's abilities at the start.
        bool release_both = true;
        // Code of the last sample played; 0 at every start, since every end
        // releases the buttons.
        std::int32_t buttons = 0;
        // Button bits the replay's injections hold down: a code outside 0-3
        // changes none, so they may differ from buttons.
        std::int32_t held = 0;
        std::atomic<bool> finished{false};
        ReplayEnd end = ReplayEnd::Stopped;
        std::string failure;
    } tick_;

    // Declared last so it is destroyed first: no tick outlives the state it uses.
    MMTimer timer_;
};

}  // namespace vellumar
