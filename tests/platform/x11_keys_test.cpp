// Keys where X11 differs from other desktops: either key of a pair, wherever
// the keymap of the moment puts it. Each key held and let go is checked for
// every backend in desktop_contract_test.cpp.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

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

// While an activity watches, the keys come from raw key events read with the
// pointer's reading, as a tick takes them; each step is a shell command run
// before the tick and the pattern the tick then gives: Shift and Control as
// KeyDown holds them now, Esc as the watch tells its presses.
struct WatchedStep {
    const char* before_tick;
    const char* pattern;
};

struct WatchedCase {
    const char* name;
    const char* held_before_watching;
    std::vector<WatchedStep> steps;
};

void PrintTo(const WatchedCase& c, std::ostream* os) { *os << c.name; }

class X11WatchedKeyTest : public X11KeyTest, public ::testing::WithParamInterface<WatchedCase> {
protected:
    std::string TickPattern(Watch& watch) {
        static_cast<void>(desktop_->ReadPointer());
        std::string pattern;
        pattern += desktop_->KeyDown(Key::Shift) ? '1' : '0';
        pattern += desktop_->KeyDown(Key::Control) ? '1' : '0';
        pattern += watch.EscapePressed() ? '1' : '0';
        return pattern;
    }
};

TEST_P(X11WatchedKeyTest, ReadsTheKeysFromRawEvents) {
    const WatchedCase& c = GetParam();
    if (*c.held_before_watching != '\0') {
        ASSERT_TRUE(RunShell(c.held_before_watching));
    }
    {
        const std::unique_ptr<Watch> watch =
            desktop_->StartWatch({.escape = true, .pointer_each_tick = true});
        for (const WatchedStep& step : c.steps) {
            SCOPED_TRACE(step.before_tick);
            if (*step.before_tick != '\0') {
                ASSERT_TRUE(RunShell(step.before_tick));
            }
            EXPECT_EQ(TickPattern(*watch), step.pattern);
        }
    }
    EXPECT_EQ(DownPattern(), "00000") << "a key left down after the watch";
}

// A recording's tick asks for Esc right after its reading, and is told of a
// press that reading brought in; a call with no reading before it reads the
// press itself.
TEST_F(X11KeyTest, EscRightAfterAReadingAndWithoutOne) {
    const std::unique_ptr<Watch> watch = desktop_->StartWatch({.escape = true, .pointer_each_tick = true});
    static_cast<void>(desktop_->ReadPointer());
    EXPECT_FALSE(watch->EscapePressed());
    ASSERT_TRUE(RunShell("xdotool keydown Escape keyup Escape"));
    static_cast<void>(desktop_->ReadPointer());
    EXPECT_TRUE(watch->EscapePressed()) << "right after the reading";
    EXPECT_FALSE(watch->EscapePressed()) << "told once";
    ASSERT_TRUE(RunShell("xdotool keydown Escape keyup Escape"));
    EXPECT_TRUE(watch->EscapePressed()) << "with no reading before it";
}

INSTANTIATE_TEST_SUITE_P(
    WhileWatching, X11WatchedKeyTest,
    ::testing::Values(
        WatchedCase{"HeldBeforeTheWatch",
                    "xdotool keydown Escape",
                    {{"", "001"}, {"", "001"}, {"xdotool keyup Escape", "000"}}},
        WatchedCase{"EscPressedAndLetGoBetweenTwoTicks",
                    "",
                    {{"", "000"}, {"xdotool keydown Escape keyup Escape", "001"}, {"", "000"}}},
        WatchedCase{"CtrlPressedAndLetGoBetweenTwoTicksIsNotHeld",
                    "",
                    {{"", "000"}, {"xdotool keydown Control_L keyup Control_L", "000"}, {"", "000"}}},
        WatchedCase{"LetGoBeforeTheWatch",
                    "xdotool keydown Shift_R keyup Shift_R",
                    {{"", "000"}, {"xdotool keydown Shift_L", "100"}, {"xdotool keyup Shift_L", "000"}}},
        WatchedCase{"KeymapChangedDuringTheWatch",
                    "",
                    {{"xmodmap -e 'keycode 9 = F13' -e 'keycode 200 = Escape'", "000"},
                     {"xdotool keydown Escape", "001"},
                     {"xdotool keyup Escape", "000"},
                     {"xmodmap -e 'keycode 200 = ' -e 'keycode 9 = Escape'", "000"},
                     {"xdotool keydown Escape", "001"},
                     {"xdotool keyup Escape", "000"}}}),
    [](const ::testing::TestParamInfo<WatchedCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vellumar::testing
