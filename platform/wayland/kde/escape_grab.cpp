/*
 * Runs each replay's hold on Escape as a small state machine on the keeper thread. Pressed stamps
 * last_asked_ under mutex_ and wakes Keep only when a run begins; Keep takes Escape, waits out the
 * idle time, then clears the run's state.
 */
#include "platform/wayland/kde/escape_grab.h"

#include "platform/wayland/kde/kwin_scripts.h"

namespace vellumar::kde {

EscapeGrab::EscapeGrab(KwinScripts& scripts, std::atomic<bool>& pressed)
    : scripts_(scripts), pressed_(pressed), keeper_(&EscapeGrab::Keep, this) {}

EscapeGrab::~EscapeGrab() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    asked_.notify_all();
    keeper_.join();
}

bool EscapeGrab::Pressed() {
    bool first = false;
    {
        std::lock_guard lock(mutex_);
        first = !last_asked_;
        last_asked_ = std::chrono::steady_clock::now();
    }
    if (first) {
        asked_.notify_all();
    }
    return pressed_.exchange(false);
}

void EscapeGrab::Keep() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (last_asked_ && !taken_ && !refused_) {
            // Unlocked so that Pressed never waits for KWin; continue then reads the state afresh,
            // since stopping_ may have changed meanwhile.
            lock.unlock();
            const bool taken = scripts_.TakeEscape();
            lock.lock();
            taken_ = taken;
            refused_ = !taken;
            continue;
        }
        if (last_asked_ && std::chrono::steady_clock::now() - *last_asked_ >= kIdle) {
            if (taken_) {
                lock.unlock();
                scripts_.GiveBackEscape();
                lock.lock();
            }
            taken_ = false;
            refused_ = false;
            last_asked_.reset();
            pressed_ = false;
            continue;
        }
        if (last_asked_) {
            // Later questions do not notify: asked at 0 and 400 ms, this wakes at 500, finds 100
            // ms gone and waits until 900.
            asked_.wait_until(lock, *last_asked_ + kIdle);
        } else {
            asked_.wait(lock);
        }
    }
    if (taken_) {
        lock.unlock();
        scripts_.GiveBackEscape();
    }
}

}  // namespace vellumar::kde
