// Keys where X11 differs from other desktops: either key of a pair, wherever
// the keymap of the moment puts it. Each key held and let go is checked for
// every backend in desktop_contract_test.cpp.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "tests/platform/x11_fixture.h"

namespace vellumar::testing {
namespace {

constexpr std::array kAskedKeys{Key::Shift, Key::Control, Key::Escape};

class X11KeyTest : public X11Test {
protected:
    // Which of the asked keys are down, as a string of 0 and 1 in kAskedKeys
    // order, and then both buttons.
    std::string DownPattern() {
        std::string pattern;
        for (const Key key : kAskedKeys) {
            pattern += desktop_->KeyDown(key) ? '1' : '0';
        }
        const PointerReading reading = desktop_->ReadPointer();
        pattern += reading.left ? '1' : '0';
        pattern += reading.right ? '1' : '0';
        return pattern;
    }
};

struct HeldKey {
    const char* keysym;
    const char* pattern;
};

void PrintTo(const HeldKey& k, std::ostream* os) { *os << k.keysym; }

class X11PairedKeyTest : public X11KeyTest, public ::testing::WithParamInterface<HeldKey> {};

TEST_P(X11PairedKeyTest, TheRightHandKeyCountsAsWell) {
    const HeldKey& k = GetParam();
    EXPECT_EQ(DownPattern(), "00000");
    ASSERT_TRUE(RunShell(std::string("xdotool keydown ") + k.keysym));
    EXPECT_EQ(DownPattern(), k.pattern);
    ASSERT_TRUE(RunShell(std::string("xdotool keyup ") + k.keysym));
    EXPECT_EQ(DownPattern(), "00000");
}

INSTANTIATE_TEST_SUITE_P(EachPair, X11PairedKeyTest,
                         ::testing::Values(HeldKey{"Shift_R", "10000"}, HeldKey{"Control_R", "01000"}),
                         [](const ::testing::TestParamInfo<HeldKey>& info) {
                             return std::string(info.param.keysym);
                         });

// The keycode behind a keysym is looked up in a keymap cached by the client;
// after the user moves Escape to another key that one must count.
TEST_F(X11KeyTest, FollowsAKeymapChangedWhileOpen) {
    EXPECT_FALSE(desktop_->KeyDown(Key::Escape));
    ASSERT_TRUE(RunShell("xmodmap -e 'keycode 9 = F13' -e 'keycode 200 = Escape'"));

    ASSERT_TRUE(RunShell("xdotool keydown Escape"));
    EXPECT_TRUE(desktop_->KeyDown(Key::Escape));
    ASSERT_TRUE(RunShell("xdotool keyup Escape"));
    EXPECT_FALSE(desktop_->KeyDown(Key::Escape));

    EXPECT_TRUE(RunShell("xmodmap -e 'keycode 200 = ' -e 'keycode 9 = Escape'"));
}

TEST_F(X11KeyTest, OtherKeysReadAsNoneOfThem) {
    ASSERT_TRUE(RunShell("xdotool keydown a keydown F13"));
    EXPECT_EQ(DownPattern(), "00000");
    EXPECT_TRUE(RunShell("xdotool keyup a keyup F13"));
}

}  // namespace
}  // namespace vellumar::testing
