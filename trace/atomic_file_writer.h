#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>

#include "trace/os_file.h"

namespace vellumar {

// Writes a file under a temporary name in the target's folder and renames it
// over the target only once it is complete and on disk, so readers see either
// the old file whole or the new one whole. Destroyed without Commit (after an
// exception), it removes the temporary file and leaves the target untouched.
// Only a regular file is replaced: a target that is a folder, a device or a
// pipe is refused before anything is written.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(const std::filesystem::path& target);
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;
    ~AtomicFileWriter();

    // Only before Finish.
    void Write(const char* data, std::size_t size) { file_->WriteAll(data, size); }
    // Puts the temporary file on disk and closes it: every write error (a full
    // disk) shows here at the latest, while the target is still untouched.
    void Finish();
    // Finishes, if not done yet, and renames the file over the target.
    void Commit();

private:
    std::filesystem::path target_;
    std::filesystem::path temp_path_;
    std::optional<OsFile> file_;
    bool committed_ = false;
};

}  // namespace vellumar
