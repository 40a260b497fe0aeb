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
//
// The temporary name is short (".vellumar-HHHHHHHH-RRRRRRRR.tmp", HHHHHHHH
// from the target's file name), so any legal target name has one, and the
// writer holds a lock on its file while it lives: a temporary file of the
// same target that nobody holds was left by a writer that died, and is
// removed by the next writer of that target.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(const std::filesystem::path& target);
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;
    ~AtomicFileWriter();

    // Only before Finish.
    void Write(const char* data, std::size_t size) { file_->WriteAll(data, size); }
    // Puts the temporary file on disk: every write error (a full disk) shows
    // here at the latest, while the target is still untouched.
    void Finish();
    // Finishes, if not done yet, and renames the file over the target.
    void Commit();
    // Commit without making the rename durable, for a writer whose next
    // Commit in the same folder makes both renames durable at once.
    void CommitWithoutFolderSync();

private:
    void CloseFile();

    std::filesystem::path target_;
    std::filesystem::path temp_path_;
    std::optional<OsFile> file_;
    bool finished_ = false;
    bool committed_ = false;
};

}  // namespace vellumar
