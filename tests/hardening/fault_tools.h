#pragma once

#include <sys/resource.h>

#include <filesystem>
#include <map>
#include <string>

namespace vellumar::testing {

// Every file below folder by its path relative to it, with its bytes: what a
// failed write must leave exactly as it was.
std::map<std::string, std::string> FolderContents(const std::filesystem::path& folder);

// A file size limit for this process: a write past it fails half-way (EFBIG),
// as one onto a full disk does, and works without privileges.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*saved_handler_)(int);
};

// A small tmpfs mounted on folder (created if missing), where a write fails
// with ENOSPC once its pages are used up. Mounting needs privileges a
// container may lack: Mounted() tells, and Error() why not.
class Tmpfs {
public:
    Tmpfs(const std::filesystem::path& folder, std::size_t bytes);
    ~Tmpfs();
    Tmpfs(const Tmpfs&) = delete;
    Tmpfs& operator=(const Tmpfs&) = delete;

    bool Mounted() const { return mounted_; }
    const std::string& Error() const { return error_; }
    // Fills the disk with a file of that name until only pages pages are free.
    void LeaveFreePages(const std::string& filler_name, std::size_t pages) const;
    static constexpr std::size_t kPageSize = 4096;

private:
    std::filesystem::path folder_;
    bool mounted_ = false;
    std::string error_;
};

}  // namespace vellumar::testing
