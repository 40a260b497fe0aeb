#pragma once

#include <memory>
#include <string>

namespace vellumar {

// What taking the replay lock gave.
struct ReplayLockResult {
    enum class Outcome { Taken, HeldElsewhere, Failed };
    Outcome outcome = Outcome::Taken;
    // HeldElsewhere: who holds it ("vellumar10-cli, process 4242"), empty when
    // the holder has not said yet. Failed: why the lock could not be tried.
    std::string text;
};

// One replay at a time on a desktop session: two would fight over the
// pointer, and the end of one would release a button the other holds. The
// lock belongs to the process and the system lets go of it when the process
// ends, however it ends. Commands on one owner thread.
class ReplayLock {
public:
    virtual ~ReplayLock() = default;
    // Taking a lock this object holds already gives Taken.
    virtual ReplayLockResult Take() = 0;
    // Nothing when it is not held.
    virtual void Release() = 0;
};

// The lock of the desktop session this process runs in: on POSIX a file
// per pair of displays (WAYLAND_DISPLAY and DISPLAY) in the runtime folder
// (XDG_RUNTIME_DIR, else a folder of the user's own in /tmp), held with
// flock; on Windows a named mutex of the logon session. holder names this
// program to a second one that finds the lock taken.
std::unique_ptr<ReplayLock> OpenSessionReplayLock(const std::string& holder);

class Desktop;
// The session's lock for a replay on desktop; nothing for a desktop that
// drives no real pointer (Desktop::DrivesSessionPointer).
std::unique_ptr<ReplayLock> ReplayLockFor(Desktop& desktop, const std::string& holder);

}  // namespace vellumar
