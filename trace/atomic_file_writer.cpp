#include "trace/atomic_file_writer.h"

#include <cstdint>
#include <cstdio>
#include <random>
#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include "trace/trace_error.h"

namespace vellumar {

namespace {

constexpr int kCreateAttempts = 16;

std::filesystem::path TempPathFor(const std::filesystem::path& target, std::uint32_t tag) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(tag));
    std::filesystem::path temp = target;
    temp += suffix;
    return temp;
}

// A unique name is found by trying: another writer, or a temporary file left
// behind by a crash, may hold the first name picked.
OsFile CreateTempFile(const std::filesystem::path& target, std::filesystem::path& temp_path) {
    std::random_device seed;
    std::minstd_rand tags(seed());
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        temp_path = TempPathFor(target, static_cast<std::uint32_t>(tags()));
        if (std::optional<OsFile> file = OsFile::CreateNew(temp_path, DisplayName(target))) {
            return std::move(*file);
        }
    }
    throw TraceError("Cannot create \"" + DisplayName(target) +
                     "\": no free name for a temporary file beside it");
}

// Makes the rename itself durable. Not every system can open a folder, and the
// new file is complete either way, so a failure here is not reported.
void SyncFolderOf(const std::filesystem::path& target) {
#ifndef _WIN32
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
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
    if (!file_) {
        return;
    }
    file_->Sync();
    file_->Close();
    file_.reset();
}

void AtomicFileWriter::Commit() {
    Finish();
    std::error_code error;
    std::filesystem::rename(temp_path_, target_, error);
    if (error) {
        throw TraceError("Cannot replace \"" + DisplayName(target_) + "\": " + error.message());
    }
    committed_ = true;
    SyncFolderOf(target_);
}

}  // namespace vellumar
