/*
 * Gives a fuzz target one file path for all its inputs: the constructor makes the folder, each
 * Write replaces the contents, and the destructor removes both.
 */
#include "fuzz/fuzz_input_file.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace vellumar::fuzz {

namespace {

std::filesystem::path MakePrivateFolder() {
    std::error_code ignored;
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ignored)
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    // mkdtemp replaces the six X in place, so pattern holds the real folder name afterwards.
    std::string pattern = (base / "vellumar-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create " + pattern);
    return pattern;
}

}  // namespace

FuzzInputFile::FuzzInputFile(const char* file_name)
    : folder_(MakePrivateFolder()), path_(folder_ / file_name) {}

FuzzInputFile::~FuzzInputFile() {
    std::error_code ignored;
    // The error code keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(folder_, ignored);
}

const std::filesystem::path& FuzzInputFile::Write(std::string_view bytes) {
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushed before the test, since an error met only when out is destroyed would go unnoticed.
    if (!out.flush()) throw std::runtime_error("cannot write " + path_.string());
    return path_;
}

}  // namespace vellumar::fuzz
