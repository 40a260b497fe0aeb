#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include <memory>

#include "tests/support/working_folder.h"

namespace vellumar::testing {

// Gives each test a fresh folder of its own, removed afterwards.
class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::filesystem::path PathOf(std::string_view name) const { return dir_ / name; }
    void WriteFileBytes(std::string_view name, std::string_view bytes) const;
    std::string ReadFileBytes(std::string_view name) const;
    // Sorted names of the entries of the folder, to see what a write left behind.
    std::vector<std::string> EntryNames() const;

    std::unique_ptr<testing::TemporaryFolder> folder_;
    std::filesystem::path dir_;
};

}  // namespace vellumar::testing
