#include "platform/replay_lock.h"

#include "platform/desktop.h"

namespace vellumar {

std::unique_ptr<ReplayLock> ReplayLockFor(Desktop& desktop, const std::string& holder) {
    if (!desktop.DrivesSessionPointer()) return nullptr;
    return OpenSessionReplayLock(holder);
}

}  // namespace vellumar
