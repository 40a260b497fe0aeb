/*
 * Decides by the desktop's dynamic type, not its name, whether a replay needs the session's lock;
 * callers must accept null.
 */
#include "platform/replay_lock.h"

#include "platform/simulated/simulated_desktop.h"

namespace vellumar {

std::unique_ptr<ReplayLock> ReplayLockFor(Desktop& desktop, const std::string& holder) {
    if (dynamic_cast<SimulatedDesktop*>(&desktop) != nullptr) return nullptr;
    return OpenSessionReplayLock(holder);
}

}  // namespace vellumar
