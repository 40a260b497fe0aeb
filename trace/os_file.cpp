/*
 * Owns a file descriptor and turns failed opens, reads and writes into TraceErrors that carry the
 * display name given at opening. Small native functions and flag constants absorb the differences
 * between Windows and POSIX, so the methods are mostly shared. A writer comes from CreateNew and
 * goes through WriteAll, Sync and Close in that order. TryLock, StillNamed and RemoveIfAbandoned
 * work as a set: on POSIX a writer's lock marks its file as in use, and a file that can be locked
 * counts as abandoned.
 */
#include "trace/os_file.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#else
#include <sys/file.h>
#include <unistd.h>
#endif

#include "trace/trace_error.h"

namespace vellumar {

namespace {

#ifdef _WIN32
int OpenNative(const std::filesystem::path& path, int flags) {
    return ::_wopen(path.c_str(), flags | _O_BINARY, _S_IREAD | _S_IWRITE);
}
// _read and _write return their count as an int, so one call moves at most 0x40000000 bytes (1
// GiB); WriteAll sends the rest in further calls.
long ReadNative(int fd, char* buffer, std::size_t size) {
    return ::_read(fd, buffer, static_cast<unsigned>(size < 0x40000000U ? size : 0x40000000U));
}
long WriteNative(int fd, const char* data, std::size_t size) {
    return ::_write(fd, data, static_cast<unsigned>(size < 0x40000000U ? size : 0x40000000U));
}
int SyncNative(int fd) { return ::_commit(fd); }
int CloseNative(int fd) { return ::_close(fd); }
using FileInfo = struct _stat64;
int InfoNative(int fd, FileInfo& info) { return ::_fstat64(fd, &info); }
bool IsFolder(const FileInfo& info) { return (info.st_mode & _S_IFMT) == _S_IFDIR; }
bool IsRegular(const FileInfo& info) { return (info.st_mode & _S_IFMT) == _S_IFREG; }
constexpr int kReadFlags = _O_RDONLY;
constexpr int kCreateFlags = _O_WRONLY | _O_CREAT | _O_EXCL;
#else
int OpenNative(const std::filesystem::path& path, int flags) {
    return ::open(path.c_str(), flags | O_CLOEXEC, 0666);
}
long ReadNative(int fd, char* buffer, std::size_t size) { return ::read(fd, buffer, size); }
long WriteNative(int fd, const char* data, std::size_t size) { return ::write(fd, data, size); }
int SyncNative(int fd) { return ::fsync(fd); }
int CloseNative(int fd) { return ::close(fd); }
using FileInfo = struct stat;
int InfoNative(int fd, FileInfo& info) { return ::fstat(fd, &info); }
bool IsFolder(const FileInfo& info) { return S_ISDIR(info.st_mode); }
bool IsRegular(const FileInfo& info) { return S_ISREG(info.st_mode); }
// Without O_NONBLOCK, opening a FIFO waits for a writer that may never come;
// for a regular file the flag changes nothing.
constexpr int kReadFlags = O_RDONLY | O_NONBLOCK;
constexpr int kCreateFlags = O_WRONLY | O_CREAT | O_EXCL;
#endif

// error is errno taken by the caller, so building the message here cannot change it.
[[noreturn]] void ThrowSystemError(const char* action, const std::string& display_name, int error) {
    throw TraceError(std::string(action) + " \"" + display_name + "\": " + std::strerror(error));
}

}  // namespace

std::string DisplayName(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

OsFile OsFile::OpenForReading(const std::filesystem::path& path, std::string display_name) {
    const int fd = OpenNative(path, kReadFlags);
    if (fd < 0) {
        ThrowSystemError("Cannot open", display_name, errno);
    }
    // From here on file owns fd, so each throw below also closes it.
    OsFile file(fd, std::move(display_name));
    FileInfo info;
    if (InfoNative(fd, info) != 0) {
        ThrowSystemError("Cannot read", file.display_name_, errno);
    }
    // POSIX opens a folder for reading without an error, so it has to be refused here.
    if (IsFolder(info)) {
        ThrowSystemError("Cannot read", file.display_name_, EISDIR);
    }
    if (!IsRegular(info)) {
        throw TraceError("Cannot read \"" + file.display_name_ + "\": Not a regular file");
    }
    return file;
}

std::optional<OsFile> OsFile::CreateNew(const std::filesystem::path& path, std::string display_name) {
    const int fd = OpenNative(path, kCreateFlags);
    if (fd < 0) {
        // The exclusive create flag reports a taken name this way; the empty result lets the
        // caller try another name.
        if (errno == EEXIST) {
            return std::nullopt;
        }
        ThrowSystemError("Cannot create", display_name, errno);
    }
    return OsFile(fd, std::move(display_name));
}

OsFile::OsFile(OsFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), display_name_(std::move(other.display_name_)) {}

// A moved-from or closed file holds -1 and is skipped. A close error is lost here, so a writer
// that needs to see it calls Close first.
OsFile::~OsFile() {
    if (fd_ >= 0) {
        CloseNative(fd_);
    }
}

// May return less than size. For a size above 0, a result of 0 means the end of the file; a read
// interrupted by a signal is repeated.
std::size_t OsFile::Read(char* buffer, std::size_t size) {
    for (;;) {
        const long got = ReadNative(fd_, buffer, size);
        if (got >= 0) {
            return static_cast<std::size_t>(got);
        }
        if (errno != EINTR) {
            ThrowSystemError("Cannot read", display_name_, errno);
        }
    }
}

void OsFile::WriteAll(const char* data, std::size_t size) {
    // One write may take only part of the data, so both values move past what was taken until
    // nothing is left.
    while (size > 0) {
        const long written = WriteNative(fd_, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            ThrowSystemError("Cannot write", display_name_, errno);
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

void OsFile::Sync() {
    if (SyncNative(fd_) != 0) {
        ThrowSystemError("Cannot write", display_name_, errno);
    }
}

bool OsFile::TryLock() {
#ifdef _WIN32
    // The open file itself keeps RemoveIfAbandoned from deleting it, so there is nothing to lock.
    return true;
#else
    // The lock goes when the descriptor is closed, also by the death of the process, so a dead
    // writer's file can be locked by the next one.
    return ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
#endif
}

bool OsFile::RemoveIfAbandoned(const std::filesystem::path& path) {
    std::error_code error;
#ifdef _WIN32
    // Fails while its writer has it open: _wopen shares no deletion.
    return std::filesystem::remove(path, error);
#else
    // Removed while the lock is held, so its writer cannot come back to it
    // between the test and the removal.
    const int fd = OpenNative(path, O_RDONLY | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) return false;
    FileInfo info;
    const bool abandoned =
        InfoNative(fd, info) == 0 && IsRegular(info) && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    const bool removed = abandoned && std::filesystem::remove(path, error);
    CloseNative(fd);
    return removed;
#endif
}

bool OsFile::StillNamed() {
    FileInfo info;
    // A link count of 0 means the name was removed while the file stayed open, as
    // RemoveIfAbandoned can do between CreateNew and TryLock. If the count cannot be read, the
    // file is taken as still named.
    return InfoNative(fd_, info) != 0 || info.st_nlink > 0;
}

// fd_ becomes -1 before the result is checked, so the destructor does not close the same number
// again when this throws.
void OsFile::Close() {
    // Some file systems report a failed write only here, so the result counts.
    const int result = CloseNative(std::exchange(fd_, -1));
    if (result != 0) {
        ThrowSystemError("Cannot write", display_name_, errno);
    }
}

}  // namespace vellumar
