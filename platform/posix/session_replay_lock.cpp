#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/replay_lock.h"

namespace vellumar {

namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// Both displays: under a Wayland compositor the X display is its XWayland,
// the same pointer, and a program there sees both, whichever backend it
// drives; an X server of its own (a test's Xvfb) gets a lock of its own.
std::string SessionKey() {
    std::string display = Environment("WAYLAND_DISPLAY") + "+" + Environment("DISPLAY");
    for (char& c : display) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '.' || c == ':' || c == '+';
        if (!plain) c = '_';
    }
    return display;
}

// A folder of the user's own in /tmp, refused when someone else made it, so
// another user cannot place or hold the lock file. One made there by another
// user first only moves the lock on to the next name, which every process of
// this user picks alike.
constexpr int kTmpFolderNames = 16;

bool OwnFolder(const std::string& folder) {
    ::mkdir(folder.c_str(), 0700);
    struct stat info = {};
    return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid();
}

std::string RuntimeFolder() {
    const std::string runtime = Environment("XDG_RUNTIME_DIR");
    if (!runtime.empty()) return runtime;
    const std::string base = "/tmp/vellumar10-" + std::to_string(::getuid());
    for (int n = 0; n < kTmpFolderNames; ++n) {
        const std::string folder = n == 0 ? base : base + "." + std::to_string(n);
        if (OwnFolder(folder)) return folder;
    }
    return "";
}

std::string ReadHolder(int fd) {
    char text[256];
    const ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
    if (got <= 0) return "";
    std::string holder(text, static_cast<std::size_t>(got));
    while (!holder.empty() && (holder.back() == '\n' || holder.back() == '\0')) holder.pop_back();
    return holder;
}

class FileReplayLock final : public ReplayLock {
public:
    explicit FileReplayLock(const std::string& holder)
        : holder_(holder + ", process " + std::to_string(::getpid())) {}
    ~FileReplayLock() override { Release(); }
    FileReplayLock(const FileReplayLock&) = delete;
    FileReplayLock& operator=(const FileReplayLock&) = delete;

    ReplayLockResult Take() override {
        if (held_) return {};
        const std::string folder = RuntimeFolder();
        if (folder.empty())
            return {ReplayLockResult::Outcome::Failed,
                    "file has no folder of this user's own: XDG_RUNTIME_DIR is not set, and every " +
                        std::string("/tmp/vellumar10-") + std::to_string(::getuid()) +
                        "* there belongs to another user"};
        const std::string path = folder + "/vellumar10-replay-" + SessionKey() + ".lock";
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) return {ReplayLockResult::Outcome::Failed, path + ": " + std::strerror(errno)};
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ReplayLockResult result{ReplayLockResult::Outcome::HeldElsewhere, ReadHolder(fd)};
            if (error != EWOULDBLOCK)
                result = {ReplayLockResult::Outcome::Failed, path + ": " + std::strerror(error)};
            ::close(fd);
            return result;
        }
        // Written under the lock, read by whoever finds it taken; a failed
        // write only leaves that one without the name.
        if (::ftruncate(fd, 0) == 0) {
            [[maybe_unused]] const ssize_t written = ::pwrite(fd, holder_.data(), holder_.size(), 0);
        }
        fd_ = fd;
        held_ = true;
        return {};
    }

    void Release() override {
        if (!held_) return;
        // The file stays: removing it would let a third process lock a new
        // file of the same name while a second still waits on the old one.
        [[maybe_unused]] const int truncated = ::ftruncate(fd_, 0);
        ::close(fd_);
        fd_ = -1;
        held_ = false;
    }

private:
    const std::string holder_;
    int fd_ = -1;
    bool held_ = false;
};

}  // namespace

std::unique_ptr<ReplayLock> OpenSessionReplayLock(const std::string& holder) {
    return std::make_unique<FileReplayLock>(holder);
}

}  // namespace vellumar
