/*
 * Makes writes fail on demand and records a folder's state so that a test can compare it before
 * and after. FileSizeLimit and Tmpfs each set up their condition in the constructor and undo it in
 * the destructor, so it lasts as long as the object.
 */
#include "tests/hardening/fault_tools.h"

#include <sys/mount.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace vellumar::testing {

std::map<std::string, std::string> FolderContents(const std::filesystem::path& folder) {
    std::map<std::string, std::string> contents;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string name = std::filesystem::relative(entry.path(), folder).generic_string();
        // Asked first because is_regular_file follows links: a link to a file would otherwise be
        // recorded as that file's bytes.
        if (entry.is_symlink()) {
            contents[name] = "-> " + std::filesystem::read_symlink(entry.path()).string();
        } else if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            contents[name] =
                std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        } else {
            contents[name] = "(not a file)";
        }
    }
    return contents;
}

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    // Without this the write past the limit ends the process instead of failing.
    saved_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    // Copying the saved limits keeps the hard one, so the destructor may raise the soft one again
    // without privileges.
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
    // The limit goes first, while the signal is still ignored.
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, saved_handler_);
}

Tmpfs::Tmpfs(const std::filesystem::path& folder, std::size_t bytes) : folder_(folder) {
    std::filesystem::create_directories(folder_);
    const std::string options = "size=" + std::to_string(bytes);
    if (::mount("tmpfs", folder_.c_str(), "tmpfs", 0, options.c_str()) == 0) {
        mounted_ = true;
    } else {
        error_ = std::strerror(errno);
    }
}

Tmpfs::~Tmpfs() {
    // Detached, so a process whose working folder is still inside cannot keep it.
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
}

void Tmpfs::LeaveFreePages(const std::string& filler_name, std::size_t pages) const {
    struct statvfs disk {};
    // Free blocks are counted in f_frsize units, so these must equal kPageSize. The last test
    // keeps the unsigned subtraction below from wrapping.
    if (::statvfs(folder_.c_str(), &disk) != 0 || disk.f_frsize != kPageSize || disk.f_bavail < pages) {
        throw std::runtime_error("cannot size the filler on " + folder_.string());
    }
    // With 15 pages free and 2 to leave, this is 13 * 4096 = 53248 bytes.
    const std::string filler((disk.f_bavail - pages) * kPageSize, 'f');
    std::ofstream(folder_ / filler_name, std::ios::binary) << filler;
}

}  // namespace vellumar::testing
