// Reading the pointer where X11 differs from other desktops: another client
// moves it, readings begun ahead, and a server with more than one screen. The cases every backend
// shares are in desktop_contract_test.cpp.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/platform/x11_fixture.h"

namespace vellumar::testing {
namespace {

using X11PointerTest = X11Test;

TEST_F(X11PointerTest, ReadsWhereAnotherClientPutIt) {
    for (const RootPoint root : {RootPoint{0, 0}, RootPoint{100, 5}, RootPoint{1023, 767}}) {
        ASSERT_TRUE(RunShell("xdotool mousemove " + std::to_string(root.x) + " " + std::to_string(root.y)));
        const PointerReading reading = desktop_->ReadPointer();
        EXPECT_EQ(reading.position, (Pixel{root.x, root.y}));
        EXPECT_FALSE(reading.left);
        EXPECT_FALSE(reading.right);
    }
}

// While a watch reads each tick, a reading gives the pointer as it was at
// the previous reading, and what happened after it comes with the next
// reading: neither a move nor a press is lost or doubled.
TEST_F(X11PointerTest, AWatchedReadingGivesThePointerAsItWasAtThePreviousOneAndLosesNoPress) {
    const std::unique_ptr<Watch> watch = desktop_->StartWatch({.pointer_each_tick = true});
    ASSERT_TRUE(RunShell("xdotool mousemove 100 100"));
    EXPECT_EQ(desktop_->ReadPointer().position, (Pixel{100, 100}));
    ASSERT_TRUE(RunShell("xdotool mousemove 200 150 click 1"));
    const PointerReading begun = desktop_->ReadPointer();
    EXPECT_EQ(begun.position, (Pixel{100, 100}));
    EXPECT_EQ(begun.left_presses, 0U);
    const PointerReading next = desktop_->ReadPointer();
    EXPECT_EQ(next.position, (Pixel{200, 150}));
    EXPECT_EQ(next.left_presses, 1U);
}

// The reading begun and not read goes with the watch; without a watch that
// reads each tick (a replay's, or none), a reading is the pointer as it is.
TEST_F(X11PointerTest, AReadingBegunAndNotReadIsDroppedWhenTheWatchEnds) {
    {
        const std::unique_ptr<Watch> watch = desktop_->StartWatch({.pointer_each_tick = true});
        ASSERT_TRUE(RunShell("xdotool mousemove 10 20"));
        static_cast<void>(desktop_->ReadPointer());
        ASSERT_TRUE(RunShell("xdotool mousemove 300 200"));
    }
    EXPECT_EQ(desktop_->ReadPointer().position, (Pixel{300, 200}));
    ASSERT_TRUE(RunShell("xdotool mousemove 40 50"));
    EXPECT_EQ(desktop_->ReadPointer().position, (Pixel{40, 50}));
    const std::unique_ptr<Watch> replays = desktop_->StartWatch({.escape = true});
    static_cast<void>(desktop_->ReadPointer());
    ASSERT_TRUE(RunShell("xdotool mousemove 60 70"));
    EXPECT_EQ(desktop_->ReadPointer().position, (Pixel{60, 70}));
}

// A second screen of the same server, which the program does not drive.
class X11TwoScreensTest : public X11Test {
public:
    static void SetUpTestSuite() { StartServer({"-screen", "1", "640x480x24"}); }
};

TEST_F(X11TwoScreensTest, OnTheOtherScreenOnlyTheButtonsRead) {
    ASSERT_TRUE(RunShell("xdotool mousemove --screen 1 10 20"));
    EXPECT_EQ(desktop_->ReadPointer().position, std::nullopt);

    ASSERT_TRUE(RunShell("xdotool mousedown 1"));
    PointerReading reading = desktop_->ReadPointer();
    EXPECT_EQ(reading.position, std::nullopt);
    EXPECT_TRUE(reading.left);
    EXPECT_FALSE(reading.right);
    ASSERT_TRUE(RunShell("xdotool mouseup 1 mousedown 3"));
    reading = desktop_->ReadPointer();
    EXPECT_FALSE(reading.left);
    EXPECT_TRUE(reading.right);
    ASSERT_TRUE(RunShell("xdotool mouseup 3"));

    ASSERT_TRUE(RunShell("xdotool mousemove --screen 0 30 40"));
    reading = desktop_->ReadPointer();
    EXPECT_EQ(reading.position, (Pixel{30, 40}));
    EXPECT_FALSE(reading.left);
    EXPECT_FALSE(reading.right);
}

}  // namespace
}  // namespace vellumar::testing
