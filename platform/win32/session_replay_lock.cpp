/*
 * Lets one holder at a time replay within a logon session and tells the others who it is. Take
 * creates the system objects on first use and tries the mutex; the winner writes its name to the
 * shared page, a loser reads it from there. Windows ties a mutex to the thread that took it, so
 * Release, or the destructor while the lock is held, must run on that thread.
 */
#include <cstring>
#include <string>

#include "platform/replay_lock.h"
// After every header of ours.
#include "platform/win32/windows_api.h"

namespace vellumar {

namespace {

constexpr wchar_t kMutexName[] = L"Local\\Vellumar10-replay";
constexpr wchar_t kHolderName[] = L"Local\\Vellumar10-replay-holder";
constexpr DWORD kHolderSize = 256;

std::string LastErrorText() { return "system error " + std::to_string(::GetLastError()); }

// A mutex of the logon session ("Local\"), which the system hands on as
// abandoned when its owner ends without releasing it; beside it a small
// shared page holding the owner's name.
class MutexReplayLock final : public ReplayLock {
public:
    explicit MutexReplayLock(const std::string& holder)
        : holder_(holder + ", process " + std::to_string(::GetCurrentProcessId())) {}
    ~MutexReplayLock() override {
        // Comes first: it still writes to the view, and closing a handle does not give up the
        // mutex.
        Release();
        if (view_ != nullptr) ::UnmapViewOfFile(view_);
        if (mapping_ != nullptr) ::CloseHandle(mapping_);
        if (mutex_ != nullptr) ::CloseHandle(mutex_);
    }
    MutexReplayLock(const MutexReplayLock&) = delete;
    MutexReplayLock& operator=(const MutexReplayLock&) = delete;

    ReplayLockResult Take() override {
        // The owning thread could take the mutex again and would then owe a second release.
        if (held_) return {};
        if (mutex_ == nullptr) mutex_ = ::CreateMutexW(nullptr, FALSE, kMutexName);
        if (mutex_ == nullptr) return {ReplayLockResult::Outcome::Failed, LastErrorText()};
        if (mapping_ == nullptr) {
            mapping_ = ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kHolderSize,
                                            kHolderName);
        }
        // The page only serves the message: without it the lock still works and the holder's name
        // stays empty.
        if (mapping_ != nullptr && view_ == nullptr) {
            view_ = static_cast<char*>(::MapViewOfFile(mapping_, FILE_MAP_WRITE, 0, 0, kHolderSize));
        }
        const DWORD waited = ::WaitForSingleObject(mutex_, 0);
        if (waited == WAIT_TIMEOUT) {
            std::string holder;
            // Empty when the owner has not written its name yet or is just releasing.
            if (view_ != nullptr) holder.assign(view_, ::strnlen(view_, kHolderSize - 1));
            return {ReplayLockResult::Outcome::HeldElsewhere, holder};
        }
        // An abandoned mutex is owned after the wait like any other; the dead owner's name is
        // overwritten below.
        if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
            return {ReplayLockResult::Outcome::Failed, LastErrorText()};
        }
        if (view_ != nullptr) {
            // A name of 300 bytes is cut to 255, leaving index 255 for the terminator.
            const std::size_t size = holder_.size() < kHolderSize - 1 ? holder_.size() : kHolderSize - 1;
            std::memcpy(view_, holder_.data(), size);
            view_[size] = '\0';
        }
        held_ = true;
        return {};
    }

    void Release() override {
        if (!held_) return;
        // Cleared while the mutex is still owned; afterwards this could wipe the next owner's
        // name.
        if (view_ != nullptr) view_[0] = '\0';
        ::ReleaseMutex(mutex_);
        held_ = false;
    }

private:
    const std::string holder_;
    HANDLE mutex_ = nullptr;
    HANDLE mapping_ = nullptr;
    char* view_ = nullptr;
    bool held_ = false;
};

}  // namespace

std::unique_ptr<ReplayLock> OpenSessionReplayLock(const std::string& holder) {
    return std::make_unique<MutexReplayLock>(holder);
}

}  // namespace vellumar
