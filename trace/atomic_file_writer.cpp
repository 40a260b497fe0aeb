#include "trace/atomic_file_writer.h"

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include "trace/trace_error.h"

namespace vellumar {

namespace {

constexpr int kCreateAttempts = 16;

// FNV-1a of the target's file name: the same target always gets the same
// prefix, so its writers find the temporary files their dead forerunners left.
std::string TempPrefixFor(const std::filesystem::path& target) {
    std::uint32_t hash = 2166136261U;
    for (const char8_t c : target.filename().u8string()) {
        hash = (hash ^ static_cast<std::uint8_t>(c)) * 16777619U;
    }
    char prefix[24];
    std::snprintf(prefix, sizeof prefix, ".vellumar-%08x-", static_cast<unsigned>(hash));
    return prefix;
}

std::filesystem::path FolderOf(const std::filesystem::path& target) {
    return target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
}

// Removes the temporary files of this target that no living writer holds.
// Best effort: a file that cannot be opened, locked or removed stays for the
// next writer, and a folder that cannot be listed shows when the temporary
// file is created.
void RemoveLeftTempFiles(const std::filesystem::path& target, const std::string& prefix) {
    namespace fs = std::filesystem;
    std::error_code error;
    for (fs::directory_iterator entry(FolderOf(target), error), end; !error && entry != end;
         entry.increment(error)) {
        const std::u8string name = entry->path().filename().u8string();
        const std::string text(name.begin(), name.end());
        if (text.starts_with(prefix) && text.ends_with(".tmp")) OsFile::RemoveIfAbandoned(entry->path());
    }
}

// A unique name is found by trying: another writer may hold the first name
// picked. The lock is taken before the file is used, and a file removed
// between its creation and the lock (by a writer that took it for a dead
// one's) is given up for a new name.
OsFile CreateTempFile(const std::filesystem::path& target, std::filesystem::path& temp_path) {
    const std::string prefix = TempPrefixFor(target);
    RemoveLeftTempFiles(target, prefix);
    std::random_device seed;
    std::minstd_rand tags(seed());
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        char tag[16];
        std::snprintf(tag, sizeof tag, "%08x.tmp", static_cast<unsigned>(tags()));
        temp_path = FolderOf(target) / std::filesystem::path(prefix + tag);
        if (std::optional<OsFile> file = OsFile::CreateNew(temp_path, DisplayName(target))) {
            if (file->TryLock() && file->StillNamed()) return std::move(*file);
        }
    }
    throw TraceError("Cannot create \"" + DisplayName(target) +
                     "\": no free name for a temporary file beside it");
}

// Makes the rename itself durable. Not every system can open a folder, and the
// new file is complete either way, so a failure here is not reported.
void SyncFolderOf(const std::filesystem::path& target) {
#ifndef _WIN32
    const std::filesystem::path folder = FolderOf(target);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    (void)target;
#endif
}

// Renaming over a folder would fail only after the whole file was written, and
// a device or a pipe standing where the file goes is no recording to replace.
const std::filesystem::path& RequireReplaceable(const std::filesystem::path& target) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_type type = fs::status(target, error).type();
    if (type == fs::file_type::directory) {
        throw TraceError("Cannot replace \"" + DisplayName(target) + "\": Is a directory");
    }
    // none: the status could not be read; creating the file beside it will say why.
    if (type != fs::file_type::regular && type != fs::file_type::not_found && type != fs::file_type::none) {
        throw TraceError("Cannot replace \"" + DisplayName(target) + "\": Not a regular file");
    }
    return target;
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(const std::filesystem::path& target)
    : target_(RequireReplaceable(target)), file_(CreateTempFile(target, temp_path_)) {}

AtomicFileWriter::~AtomicFileWriter() {
    if (!committed_) {
        // Closed first: Windows cannot remove a file that is still open.
        file_.reset();
        std::error_code ignored;
        std::filesystem::remove(temp_path_, ignored);
    }
}

void AtomicFileWriter::Finish() {
    if (!file_ || finished_) {
        return;
    }
    file_->Sync();
    finished_ = true;
#ifdef _WIN32
    // Windows renames no open file.
    CloseFile();
#endif
}

// On POSIX only after the rename: the open file's lock keeps the next writer
// of the target from taking it for a dead writer's until it has its name.
void AtomicFileWriter::CloseFile() {
    if (!file_) return;
    OsFile file = std::move(*file_);
    file_.reset();
    file.Close();
}

void AtomicFileWriter::Commit() {
    CommitWithoutFolderSync();
    SyncFolderOf(target_);
}

void AtomicFileWriter::CommitWithoutFolderSync() {
    Finish();
    std::error_code error;
    std::filesystem::rename(temp_path_, target_, error);
    if (error) {
        throw TraceError("Cannot replace \"" + DisplayName(target_) + "\": " + error.message());
    }
    committed_ = true;
    CloseFile();
}

}  // namespace vellumar
