#include "timer/posix/posix_timer_service.h"
#include "timer/next_timer_id.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <utility>

namespace vellumar {

PosixTimerService::~PosixTimerService() {
    // Threads are joined by their destructors, after the lock is released, so a
    // callback that still calls into the service cannot deadlock with us.
    decltype(running_) running;
    Threads unwinding;
    {
        const std::lock_guard lock(mutex_);
        running = std::move(running_);
        unwinding = std::move(unwinding_);
    }
}

PeriodRange PosixTimerService::SupportedPeriods() { return kPeriods; }

std::uint32_t PosixTimerService::StartTimer(std::uint32_t interval_ms, std::uint32_t /*resolution_ms*/,
                                            TimerCallback callback, void* user_data) {
    if (callback == nullptr || interval_ms < kPeriods.shortest_ms || interval_ms > kPeriods.longest_ms) {
        return 0;
    }
    Threads finished;
    const std::lock_guard lock(mutex_);
    finished = TakeFinishedLocked();
    const std::uint32_t timer_id = NextFreeTimerId(last_id_, running_);
    // The slot first: once the thread exists nothing may throw, or its
    // destructor would join it under the lock.
    auto slot = running_.end();
    try {
        slot = running_.try_emplace(timer_id).first;
        slot->second = std::make_unique<PeriodicThread>(timer_id, interval_ms, callback, user_data);
    } catch (const std::exception&) {  // std::system_error or std::bad_alloc
        if (slot != running_.end()) {
            running_.erase(slot);
        }
        return 0;
    }
    return timer_id;
}

bool PosixTimerService::StopTimer(std::uint32_t timer_id) {
    std::unique_ptr<PeriodicThread> thread;
    Threads finished;
    {
        const std::lock_guard lock(mutex_);
        const auto found = running_.find(timer_id);
        if (found == running_.end()) {
            return false;
        }
        thread = std::move(found->second);
        running_.erase(found);
        if (thread->RunsOnThisThread()) {
            thread->StopFromInside();
            unwinding_.push_back(std::move(thread));
            return true;
        }
        finished = TakeFinishedLocked();
    }
    // Destroying it wakes the thread and waits for a callback in flight.
    thread.reset();
    return true;
}

// Waited for outside the lock: the thread may still be asking for its
// priority, and other timers must start and stop meanwhile.
std::string PosixTimerService::TickThreadScheduling(std::uint32_t timer_id) {
    std::shared_ptr<const PeriodicThread::SchedulingNote> note;
    {
        const std::lock_guard lock(mutex_);
        const auto found = running_.find(timer_id);
        if (found == running_.end()) return {};
        note = found->second->Scheduling();
    }
    return note->Read();
}

std::size_t PosixTimerService::JoinFinishedThreads() {
    Threads finished;
    const std::lock_guard lock(mutex_);
    finished = TakeFinishedLocked();
    return running_.size() + unwinding_.size();
}

PosixTimerService::Threads PosixTimerService::TakeFinishedLocked() {
    const auto done = std::partition(unwinding_.begin(), unwinding_.end(),
                                     [](const auto& thread) { return !thread->Finished(); });
    Threads finished(std::make_move_iterator(done), std::make_move_iterator(unwinding_.end()));
    unwinding_.erase(done, unwinding_.end());
    return finished;
}

TimerService& SystemTimerService() {
    static PosixTimerService service;
    return service;
}

}  // namespace vellumar
