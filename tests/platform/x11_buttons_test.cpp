#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "tests/platform/button_watcher.h"
#include "tests/platform/x11_fixture.h"

namespace vellumar {
namespace {

constexpr std::int32_t kWidth = 1024;
constexpr std::int32_t kHeight = 768;
constexpr unsigned kLeft = 1;
constexpr unsigned kRight = 3;
constexpr std::uint32_t kAbsoluteMove = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;

class X11ButtonTest : public X11Test {
protected:
    void SetUp() override {
        X11Test::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        watcher_ = std::make_unique<ButtonWatcher>(DisplayName());
    }

    void MoveWith(std::uint32_t button_flags, std::int32_t x, std::int32_t y) {
        desktop_->mouse_event(kAbsoluteMove | button_flags, NormalisePixel(x, kWidth),
                              NormalisePixel(y, kHeight), 0, 0);
    }

    bool Down(int virtual_key) { return desktop_->GetAsyncKeyState(virtual_key) < 0; }

    std::unique_ptr<ButtonWatcher> watcher_;
};

struct Button {
    const char* name;
    std::uint32_t down_flag;
    std::uint32_t up_flag;
    unsigned x_button;
    int virtual_key;
    int other_virtual_key;
};

void PrintTo(const Button& b, std::ostream* os) { *os << b.name; }

class X11EachButtonTest : public X11ButtonTest, public testing::WithParamInterface<Button> {};

TEST_P(X11EachButtonTest, PressesAndReleasesAtTheNewPosition) {
    const Button& b = GetParam();
    EXPECT_FALSE(Down(b.virtual_key));

    MoveWith(b.down_flag, 300, 200);
    EXPECT_EQ(watcher_->Next(), (ButtonSeen{true, b.x_button, 300, 200}));
    EXPECT_TRUE(Down(b.virtual_key));
    EXPECT_FALSE(Down(b.other_virtual_key));
    EXPECT_EQ(desktop_->GetAsyncKeyState(b.virtual_key), static_cast<std::int16_t>(0x8000));

    MoveWith(b.up_flag, 700, 500);
    EXPECT_EQ(watcher_->Next(), (ButtonSeen{false, b.x_button, 700, 500}));
    EXPECT_EQ(desktop_->GetAsyncKeyState(b.virtual_key), 0);
}

TEST_P(X11EachButtonTest, WithoutMoveChangesOnlyTheButtonWhereThePointerIs) {
    const Button& b = GetParam();
    ASSERT_TRUE(desktop_->SetCursorPos(40, 50));

    desktop_->mouse_event(b.down_flag, NormalisePixel(900, kWidth), NormalisePixel(700, kHeight), 0,
                          0);
    EXPECT_EQ(watcher_->Next(), (ButtonSeen{true, b.x_button, 40, 50}));
    EXPECT_TRUE(Down(b.virtual_key));

    desktop_->mouse_event(b.up_flag, NormalisePixel(900, kWidth), NormalisePixel(700, kHeight), 0,
                          0);
    EXPECT_EQ(watcher_->Next(), (ButtonSeen{false, b.x_button, 40, 50}));
    EXPECT_FALSE(Down(b.virtual_key));
    EXPECT_EQ(PointerSeenByXdotool(), (RootPoint{40, 50}));
}

TEST_P(X11EachButtonTest, DownAndUpInOneEventClick) {
    const Button& b = GetParam();
    MoveWith(b.down_flag | b.up_flag, 10, 20);
    EXPECT_EQ(watcher_->Next(), (ButtonSeen{true, b.x_button, 10, 20}));
    EXPECT_EQ(watcher_->Next(), (ButtonSeen{false, b.x_button, 10, 20}));
    EXPECT_FALSE(Down(b.virtual_key));
}

INSTANTIATE_TEST_SUITE_P(LeftAndRight, X11EachButtonTest,
                         testing::Values(Button{"left", MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP,
                                                kLeft, VK_LBUTTON, VK_RBUTTON},
                                         Button{"right", MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP,
                                                kRight, VK_RBUTTON, VK_LBUTTON}),
                         [](const testing::TestParamInfo<Button>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(X11ButtonTest, BothButtonsInOneEventGoLeftFirst) {
    MoveWith(MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_RIGHTDOWN, 123, 456);
    EXPECT_EQ(watcher_->Next(), (ButtonSeen{true, kLeft, 123, 456}));
    EXPECT_EQ(watcher_->Next(), (ButtonSeen{true, kRight, 123, 456}));
    EXPECT_TRUE(Down(VK_LBUTTON));
    EXPECT_TRUE(Down(VK_RBUTTON));

    MoveWith(MOUSEEVENTF_LEFTUP | MOUSEEVENTF_RIGHTUP, 124, 457);
    EXPECT_EQ(watcher_->Next(), (ButtonSeen{false, kLeft, 124, 457}));
    EXPECT_EQ(watcher_->Next(), (ButtonSeen{false, kRight, 124, 457}));
    EXPECT_FALSE(Down(VK_LBUTTON));
    EXPECT_FALSE(Down(VK_RBUTTON));
}

TEST_F(X11ButtonTest, MovesAndPlacementsPressNothing) {
    MoveWith(0, 600, 300);
    ASSERT_TRUE(desktop_->SetCursorPos(610, 310));
    EXPECT_EQ(watcher_->Next(), std::nullopt);
    EXPECT_FALSE(Down(VK_LBUTTON));
    EXPECT_FALSE(Down(VK_RBUTTON));
}

// A left-handed user's "left" is physical button 3. Recording reads logical
// buttons, so replay must press the physical button behind the logical one.
TEST_F(X11ButtonTest, ButtonsFollowASwappedPointerMapping) {
    ASSERT_TRUE(RunShell("xmodmap -e 'pointer = 3 2 1'"));

    MoveWith(MOUSEEVENTF_LEFTDOWN, 200, 100);
    EXPECT_EQ(watcher_->Next(), (ButtonSeen{true, kLeft, 200, 100}));
    EXPECT_TRUE(Down(VK_LBUTTON));
    EXPECT_FALSE(Down(VK_RBUTTON));
    MoveWith(MOUSEEVENTF_LEFTUP | MOUSEEVENTF_RIGHTDOWN, 200, 100);
    EXPECT_EQ(watcher_->Next(), (ButtonSeen{false, kLeft, 200, 100}));
    EXPECT_EQ(watcher_->Next(), (ButtonSeen{true, kRight, 200, 100}));
    EXPECT_TRUE(Down(VK_RBUTTON));
    MoveWith(MOUSEEVENTF_RIGHTUP, 200, 100);
    EXPECT_EQ(watcher_->Next(), (ButtonSeen{false, kRight, 200, 100}));

    EXPECT_TRUE(RunShell("xmodmap -e 'pointer = default'"));
}

}  // namespace
}  // namespace vellumar
