#include "platform/replay_lock.h"

#include "platform/desktop.h"

namespace vellumar {

namespace {

// The desktop's own lock, then the session's: the first keeps out every
// other program on the desktop, the second the other desktops of the session
// that drive the same pointer (a Wayland compositor and its XWayland).
class BothLocks final : public ReplayLock {
public:
    BothLocks(std::unique_ptr<ReplayLock> desktop, std::unique_ptr<ReplayLock> session)
        : desktop_(std::move(desktop)), session_(std::move(session)) {}

    ReplayLockResult Take() override {
        ReplayLockResult result = desktop_->Take();
        if (result.outcome != ReplayLockResult::Outcome::Taken) return result;
        result = session_->Take();
        if (result.outcome != ReplayLockResult::Outcome::Taken) desktop_->Release();
        return result;
    }

    void Release() override {
        session_->Release();
        desktop_->Release();
    }

private:
    std::unique_ptr<ReplayLock> desktop_;
    std::unique_ptr<ReplayLock> session_;
};

}  // namespace

std::unique_ptr<ReplayLock> ReplayLockFor(Desktop& desktop, const std::string& holder) {
    if (!desktop.DrivesSessionPointer()) return nullptr;
    std::unique_ptr<ReplayLock> session = OpenSessionReplayLock(holder);
    if (std::unique_ptr<ReplayLock> own = desktop.OpenReplayLock(holder)) {
        return std::make_unique<BothLocks>(std::move(own), std::move(session));
    }
    return session;
}

}  // namespace vellumar
