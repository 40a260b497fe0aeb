/*
 * Implements the fixture behind the file tests: SetUp makes a folder and keeps its path, and the
 * helpers resolve names against that path to write, read and list files. The streams are binary,
 * so CR LF and control bytes pass through unchanged.
 */
#include "tests/trace/temp_dir_test.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace vellumar::testing {

void TempDirTest::SetUp() {
    folder_ = std::make_unique<testing::TemporaryFolder>("vellumar-trace-test-");
    dir_ = folder_->Path();
}

void TempDirTest::TearDown() { folder_.reset(); }

void TempDirTest::WriteFileBytes(std::string_view name, std::string_view bytes) const {
    std::ofstream out(PathOf(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed ASSERT returns from this helper only; the calling test carries on with the failure
    // recorded.
    ASSERT_TRUE(out.good()) << "cannot write test file " << name;
}

std::string TempDirTest::ReadFileBytes(std::string_view name) const {
    std::ifstream in(PathOf(name), std::ios::binary);
    EXPECT_TRUE(in.good()) << "cannot read test file " << name;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> TempDirTest::EntryNames() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no specified order, so sorting is what lets callers compare with a
    // literal list.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace vellumar::testing
