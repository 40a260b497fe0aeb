#pragma once

#include <filesystem>
#include <string_view>

namespace vellumar::fuzz {

// The readers take a path, so every input becomes one file, rewritten each
// time, in a folder of this process's own (in memory under /dev/shm when the
// system has it). The folder goes when the process ends normally.
class FuzzInputFile {
public:
    explicit FuzzInputFile(const char* file_name);
    ~FuzzInputFile();
    FuzzInputFile(const FuzzInputFile&) = delete;
    FuzzInputFile& operator=(const FuzzInputFile&) = delete;

    // Replaces the file's contents with bytes.
    const std::filesystem::path& Write(std::string_view bytes);

private:
    std::filesystem::path folder_;
    std::filesystem::path path_;
};

}  // namespace vellumar::fuzz
