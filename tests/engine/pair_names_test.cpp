#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/pair_names.h"

namespace vellumar::testing {
namespace {

struct NameCase {
    std::string chosen;
    std::string expected;

    friend void PrintTo(const NameCase& c, std::ostream* out) { *out << '"' << c.chosen << '"'; }
};

class SaveBaseNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(SaveBaseNameTest, DropsOnlyTheFileNamesExtension) {
    EXPECT_EQ(SaveBaseName(GetParam().chosen), GetParam().expected) << GetParam().chosen;
}

INSTANTIATE_TEST_SUITE_P(
    Names, SaveBaseNameTest,
    ::testing::Values(NameCase{"run1.trc", "run1"}, NameCase{"run1", "run1"},
                      // A "." in a folder name is no extension.
                      NameCase{"dir.v2/run1", "dir.v2/run1"}, NameCase{"dir.v2/run1.trc", "dir.v2/run1"},
                      NameCase{"dir.v2\\run1", "dir.v2\\run1"},
                      NameCase{"/tmp/a.b/c.d/run1", "/tmp/a.b/c.d/run1"},
                      // Only the last extension goes, whatever its length.
                      NameCase{"run1.old.trc", "run1.old"}, NameCase{"run1.trace", "run1"},
                      NameCase{"r.t", "r"}, NameCase{"run1.", "run1"},
                      // Short names keep their letters: "a.b" is not cut to nothing.
                      NameCase{"ab", "ab"}, NameCase{"a.b", "a"},
                      // A leading "." marks a hidden file, not an extension.
                      NameCase{".hidden", ".hidden"}, NameCase{"dir/.hidden", "dir/.hidden"}));

class StepFileNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(StepFileNameTest, ReplacesOrAppendsTheExtension) {
    EXPECT_EQ(StepFileNameFor(GetParam().chosen), GetParam().expected) << GetParam().chosen;
}

INSTANTIATE_TEST_SUITE_P(Names, StepFileNameTest,
                         ::testing::Values(NameCase{"run1.trc", "run1.stp"}, NameCase{"RUN1.TRC", "RUN1.stp"},
                                           // The whole extension is replaced, not its first three letters.
                                           NameCase{"run1.trace", "run1.stp"}, NameCase{"run1.t", "run1.stp"},
                                           NameCase{"run1", "run1.stp"},
                                           NameCase{"dir.v2/run1", "dir.v2/run1.stp"},
                                           NameCase{"dir.v2/run1.trc", "dir.v2/run1.stp"},
                                           NameCase{"run1.old.trc", "run1.old.stp"},
                                           NameCase{".hidden", ".hidden.stp"}));

}  // namespace
}  // namespace vellumar::testing
