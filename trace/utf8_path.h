#pragma once

#include <filesystem>
#include <string>

namespace vellumar {

// The path a UTF-8 file name stands for. Building it from char text would take
// the bytes in the system's narrow code page on Windows and mangle every name
// outside ASCII.
inline std::filesystem::path Utf8Path(const std::string& name) {
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

}  // namespace vellumar
