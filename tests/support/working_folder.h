#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace vellumar::testing {

// A fresh folder of its own under the system's temporary folder, removed with
// everything in it at the end. Names are drawn until one is free, which works
// the same on POSIX and Windows.
class TemporaryFolder {
public:
    explicit TemporaryFolder(const std::string& prefix) {
        std::random_device seed;
        do {
            path_ = std::filesystem::temp_directory_path() / (prefix + std::to_string(seed()));
        } while (!std::filesystem::create_directory(path_));
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A temporary folder that is the working folder while it lives: the program
// writes its default pair there.
class WorkingFolder {
public:
    explicit WorkingFolder(const std::string& prefix)
        : previous_(std::filesystem::current_path()), folder_(prefix) {
        std::filesystem::current_path(folder_.Path());
    }
    ~WorkingFolder() { std::filesystem::current_path(previous_); }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

    const std::filesystem::path& Path() const { return folder_.Path(); }

private:
    std::filesystem::path previous_;
    TemporaryFolder folder_;
};

}  // namespace vellumar::testing
