#include "engine/replayer.h"

#include <stdexcept>
#include <utility>

#include "engine/button_transition.h"
#include "engine/normalised_coordinates.h"
#include "engine/timer_settings.h"
#include "engine/wrapping_add.h"
#include "trace/trace_point.h"

namespace vellumar {

Replayer::Replayer(Desktop& desktop, TimerService& timers) : desktop_(desktop), timer_(timers) {
    ApplyStoredTimerSettings(timer_);
    timer_.SetOnTimer([this](MMTimer&) { Tick(); });
}

Replayer::~Replayer() { Stop(); }

void Replayer::SetInterval(int interval_ms) { timer_.SetInterval(interval_ms); }

void Replayer::Start(PlayTable table, const ReplayParameters& parameters, ReplayEvents& events) {
    Stop();
    timer_.SetInterval(parameters.interval_ms);
    tick_.table = std::move(table);
    tick_.events = &events;
    tick_.index = parameters.start;
    tick_.progress = parameters.start;
    // Forever over nothing would never reach the Esc test: it plays once.
    tick_.loop_forever = parameters.passes == 0 && !tick_.table.Empty();
    tick_.passes_left = tick_.loop_forever || parameters.passes == 0 ? 0 : parameters.passes - 1;
    tick_.release_both = desktop_.Abilities().drops_release_of_up_button;
    tick_.buttons = 0;
    tick_.held = 0;
    tick_.end = ReplayEnd::Stopped;
    tick_.failure.clear();
    tick_.finished.store(false, std::memory_order_relaxed);
    if (tick_.index < tick_.table.Count()) {
        if (const InjectionResult prepared = desktop_.PrepareReplay(Target(tick_.table.At(tick_.index)));
            !prepared.ok()) {
            tick_.table = PlayTable();
            throw std::runtime_error("Replay could not start: " + prepared.failure);
        }
    }
    running_ = true;
    tick_.watch = desktop_.StartWatch({.escape = parameters.stop_on_escape});
    timer_.SetEnabled(true);
    if (timer_.StartFailed()) {
        timer_.SetEnabled(false);
        running_ = false;
        tick_.watch.reset();
        tick_.table = PlayTable();
        throw std::runtime_error("Replay could not start: the system refused to start the replay timer.");
    }
}

ReplayEnd Replayer::Stop() {
    if (!running_) return tick_.end;
    timer_.SetEnabled(false);
    running_ = false;
    // A replay cut short by its owner must not leave a button held down.
    if (!tick_.finished.load(std::memory_order_relaxed)) {
        tick_.finished.store(true, std::memory_order_relaxed);
        tick_.end = ReplayEnd::Stopped;
        if (const InjectionResult released = ReleaseButtons(); !released.ok()) {
            tick_.end = ReplayEnd::Failed;
            tick_.failure = released.failure;
        }
    }
    tick_.watch.reset();
    tick_.table = PlayTable();
    return tick_.end;
}

// Timer thread.
void Replayer::Tick() {
    if (tick_.finished.load(std::memory_order_relaxed)) return;
    if (tick_.index >= tick_.table.Count()) {
        if (tick_.loop_forever || tick_.passes_left > 0) {
            if (!tick_.loop_forever) --tick_.passes_left;
            tick_.index = 0;
            tick_.progress = 0;
            tick_.events->Progress(0);
        } else {
            Finish(ReplayEnd::Completed, {});
        }
        return;
    }
    if (tick_.watch->EscapePressed()) {
        Finish(ReplayEnd::Escape, {});
        return;
    }
    // Told after the injection, so whatever the owner does with it (the
    // window repaints) comes after this tick's event at the display server,
    // never in its way.
    const std::uint32_t progress = ++tick_.progress;
    const TracePoint point = tick_.table.At(tick_.index);
    if (const auto event = TransitionEvent(tick_.buttons, point.Buttons, Target(point))) {
        if (const InjectionResult result = InjectHeld(*event); !result.ok()) {
            tick_.events->Progress(progress);
            if (result.taken_back) {
                Finish(ReplayEnd::TakenBack, {});
            } else {
                Finish(ReplayEnd::Failed, result.failure);
            }
            return;
        }
    }
    tick_.events->Progress(progress);
    tick_.buttons = point.Buttons;
    ++tick_.index;
}

Pixel Replayer::Target(const TracePoint& point) {
    const ScreenSize screen = desktop_.PrimaryScreen();
    return {ReplayPixel(WrappingAdd(point.X, offset_x_.load(std::memory_order_relaxed)), screen.width),
            ReplayPixel(WrappingAdd(point.Y, offset_y_.load(std::memory_order_relaxed)), screen.height)};
}

// The tick releases the buttons and goes quiet; its owner stops the timer on
// its own thread, so a new replay can never meet a tick of the finished one.
void Replayer::Finish(ReplayEnd end, const std::string& failure) {
    // Esc goes back to the other programs as soon as the replay ends.
    tick_.watch.reset();
    std::string reason = failure;
    if (const InjectionResult released = ReleaseButtons(); !released.ok() && reason.empty()) {
        end = ReplayEnd::Failed;
        reason = released.failure;
    }
    tick_.end = end;
    tick_.failure = reason;
    tick_.finished.store(true, std::memory_order_relaxed);
    tick_.events->Finished(end, reason);
}

// A press counts as held once asked for, even when the injection fails (the
// system may have taken part of it); a release only once it went through.
InjectionResult Replayer::InjectHeld(const PointerEvent& event) {
    const auto apply = [&](ButtonAction action, std::int32_t bit, bool done) {
        if (action == ButtonAction::Press) tick_.held |= bit;
        if (action == ButtonAction::Release && done) tick_.held &= ~bit;
    };
    apply(event.left, kLeftButton, false);
    apply(event.right, kRightButton, false);
    InjectionResult result = desktop_.Inject(event);
    apply(event.left, kLeftButton, result.ok());
    apply(event.right, kRightButton, result.ok());
    return result;
}

InjectionResult Replayer::ReleaseButtons() {
    tick_.buttons = 0;
    const auto release = [&](std::int32_t bit) {
        return tick_.release_both || (tick_.held & bit) != 0 ? ButtonAction::Release : ButtonAction::Keep;
    };
    const PointerEvent event{std::nullopt, release(kLeftButton), release(kRightButton)};
    if (event.left != ButtonAction::Keep || event.right != ButtonAction::Keep) {
        if (InjectionResult released = InjectHeld(event); !released.ok()) return released;
    }
    return desktop_.ConfirmInjected();
}

}  // namespace vellumar
