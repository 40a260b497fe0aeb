/*
 * Checks the conversion between UTF-8 and UTF-16 in both directions over one table of texts, and
 * how invalid input is widened.
 */
#include "app_win32/wide_text.h"

#include <gtest/gtest.h>

namespace vellumar::testing {
namespace {

struct Conversion {
    const char* name;
    std::string utf8;
    std::wstring wide;
};

// GoogleTest finds this by argument lookup and prints the case's name instead of the raw struct.
void PrintTo(const Conversion& conversion, std::ostream* out) { *out << conversion.name; }

class WideTextTest : public ::testing::TestWithParam<Conversion> {};

TEST_P(WideTextTest, ConvertsBothWays) {
    EXPECT_EQ(Widen(GetParam().utf8), GetParam().wide);
    EXPECT_EQ(Narrow(GetParam().wide), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, WideTextTest,
    ::testing::Values(Conversion{"Empty", "", L""},
                      Conversion{"Ascii", "Default[default.trc]", L"Default[default.trc]"},
                      Conversion{"Japanese", "ファイルが不正です",
                                 L"\u30d5\u30a1\u30a4\u30eb\u304c\u4e0d\u6b63\u3067\u3059"},
                      Conversion{"FullWidth", "ＭＳ Ｐゴシック",
                                 L"\uff2d\uff33 \uff30\u30b4\u30b7\u30c3\u30af"},
                      Conversion{"OutsideTheBasicPlane", "\xf0\x9f\x90\xb1", L"\xd83d\xdc31"}),
    [](const auto& info) { return std::string(info.param.name); });

// The byte 0xFF never occurs in valid UTF-8. The literals are split before "b", which would
// otherwise be read as another hex digit of the escape.
TEST(WideText, InvalidUtf8BecomesAReplacementCharacter) {
    EXPECT_EQ(Widen("a\xff"
                    "b"),
              L"a\xfffd"
              L"b");
}

}  // namespace
}  // namespace vellumar::testing
