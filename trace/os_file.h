#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace vellumar {

// A file descriptor with the few operations the trace files need, on POSIX and
// on Windows (whose C runtime has the same calls under other names). Every
// failure throws TraceError naming display_name, the file the user knows about,
// which for a temporary file is the file it is about to replace.
class OsFile {
public:
    // Opens only a regular file: a folder, a pipe or a device is refused at
    // once, before a read could block on it or never reach a line end.
    static OsFile OpenForReading(const std::filesystem::path& path, std::string display_name);
    // Creates path for writing; empty when something of that name exists
    // already, so two writers never share a file.
    static std::optional<OsFile> CreateNew(const std::filesystem::path& path, std::string display_name);

    OsFile(OsFile&& other) noexcept;
    OsFile& operator=(OsFile&&) = delete;
    OsFile(const OsFile&) = delete;
    OsFile& operator=(const OsFile&) = delete;
    ~OsFile();

    // Returns the number of bytes read, 0 only at the end of the file.
    std::size_t Read(char* buffer, std::size_t size);
    void WriteAll(const char* data, std::size_t size);
    // Flushes the contents to the disk, so a rename after it cannot publish a
    // file whose data is still only in memory.
    void Sync();
    // Takes an exclusive lock on the file without waiting, which the system
    // lets go when the file is closed or its process ends; false when another
    // open file holds it. On Windows, where an open file cannot be removed,
    // it is always true.
    bool TryLock();
    // Removes the regular file at path unless a living writer holds it open
    // (locked on POSIX, open at all on Windows). False when it stays.
    static bool RemoveIfAbandoned(const std::filesystem::path& path);
    // Whether the file still has a name in its folder (nobody removed it).
    bool StillNamed();
    void Close();

    const std::string& Name() const { return display_name_; }

private:
    OsFile(int fd, std::string display_name) : fd_(fd), display_name_(std::move(display_name)) {}

    int fd_;
    std::string display_name_;
};

// The path as UTF-8 text for messages, without the conversion to the local code
// page that path::string() does (and can fail at) on Windows.
std::string DisplayName(const std::filesystem::path& path);

}  // namespace vellumar
