#include <gtest/gtest.h>

#include <array>
#include <string>

#include "tests/platform/x11_fixture.h"

namespace vellumar {
namespace {

constexpr std::array kAskedKeys{VK_SHIFT, VK_CONTROL, VK_ESCAPE, VK_LBUTTON, VK_RBUTTON};

struct Key {
    const char* keysym;
    int virtual_key;
};

void PrintTo(const Key& k, std::ostream* os) { *os << k.keysym; }

class X11KeyTest : public X11Test, public testing::WithParamInterface<Key> {
protected:
    // Which of the asked keys are down, as a string of 0 and 1 in kAskedKeys order.
    std::string DownPattern() {
        std::string pattern;
        for (const int virtual_key : kAskedKeys) {
            const std::int16_t state = desktop_->GetAsyncKeyState(virtual_key);
            EXPECT_TRUE(state == 0 || state == static_cast<std::int16_t>(0x8000)) << state;
            pattern += state < 0 ? '1' : '0';
        }
        return pattern;
    }

    static std::string NoneDown() { return std::string(kAskedKeys.size(), '0'); }

    static std::string OnlyDown(int virtual_key) {
        std::string pattern;
        for (const int asked : kAskedKeys) {
            pattern += asked == virtual_key ? '1' : '0';
        }
        return pattern;
    }
};

TEST_P(X11KeyTest, ReadsDownWhileHeldAndUpWhenLetGo) {
    const Key& k = GetParam();
    EXPECT_EQ(DownPattern(), NoneDown());
    ASSERT_TRUE(RunShell(std::string("xdotool keydown ") + k.keysym));
    EXPECT_EQ(DownPattern(), OnlyDown(k.virtual_key));
    ASSERT_TRUE(RunShell(std::string("xdotool keyup ") + k.keysym));
    EXPECT_EQ(DownPattern(), NoneDown());
}

INSTANTIATE_TEST_SUITE_P(EachKey, X11KeyTest,
                         testing::Values(Key{"Escape", VK_ESCAPE}, Key{"Shift_L", VK_SHIFT},
                                         Key{"Shift_R", VK_SHIFT}, Key{"Control_L", VK_CONTROL},
                                         Key{"Control_R", VK_CONTROL}),
                         [](const testing::TestParamInfo<Key>& info) {
                             return std::string(info.param.keysym);
                         });

using X11KeymapTest = X11Test;

// The keycode behind a keysym is looked up in a keymap cached by the client;
// after the user moves Escape to another key that one must count.
TEST_F(X11KeymapTest, FollowsAKeymapChangedWhileOpen) {
    EXPECT_EQ(desktop_->GetAsyncKeyState(VK_ESCAPE), 0);
    ASSERT_TRUE(RunShell("xmodmap -e 'keycode 9 = F13' -e 'keycode 200 = Escape'"));

    ASSERT_TRUE(RunShell("xdotool keydown Escape"));
    EXPECT_LT(desktop_->GetAsyncKeyState(VK_ESCAPE), 0);
    ASSERT_TRUE(RunShell("xdotool keyup Escape"));
    EXPECT_EQ(desktop_->GetAsyncKeyState(VK_ESCAPE), 0);

    EXPECT_TRUE(RunShell("xmodmap -e 'keycode 200 = ' -e 'keycode 9 = Escape'"));
}

TEST_F(X11KeymapTest, UnknownKeysReadUp) {
    ASSERT_TRUE(RunShell("xdotool keydown a"));
    for (const int virtual_key : {0, 0x41, 0x12, 255, -1, 100000}) {
        EXPECT_EQ(desktop_->GetAsyncKeyState(virtual_key), 0) << virtual_key;
    }
    EXPECT_TRUE(RunShell("xdotool keyup a"));
}

}  // namespace
}  // namespace vellumar
