// Injected buttons where X11 tells more than the contract's views: the
// order of two buttons in one event and the release of an up button as
// another client's window sees them, and the pointer mapping. The rest, as
// ReadPointer and another client see it, is in desktop_contract_test.cpp.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "tests/platform/button_watcher.h"
#include "tests/platform/x11_fixture.h"

namespace vellumar::testing {
namespace {

// Logical X button numbers, as clients see them after the pointer mapping; 2 is the middle button.
constexpr unsigned kLeft = 1;
constexpr unsigned kRight = 3;

// Pairs the desktop that injects with a ButtonWatcher on the same display, so each test compares
// what was sent with what another client receives.
class X11ButtonTest : public X11Test {
protected:
    void SetUp() override {
        X11Test::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function. Without this return,
        // DisplayName() would go through a null server pointer when no server started.
        if (HasFatalFailure()) {
            return;
        }
        watcher_ = std::make_unique<ButtonWatcher>(DisplayName());
    }

    void Inject(const PointerEvent& event) {
        const InjectionResult result = desktop_->Inject(event);
        EXPECT_TRUE(result.ok()) << result.failure;
    }

    std::unique_ptr<ButtonWatcher> watcher_;
};

// Puts the server's pointer mapping back to its default however the test ends.
class ScopedPointerMapping {
public:
    // Entry n of the list is the logical button that physical button n gives, and 0 switches that
    // button off. A constructor cannot hold a fatal ASSERT, so the outcome is kept for the test to
    // check through Applied().
    explicit ScopedPointerMapping(const std::string& mapping) {
        applied_ = RunShell("xmodmap -e 'pointer = " + mapping + "'");
    }
    // As a local of the test body this runs before the fixture's TearDown, which releases both
    // buttons. Under "1 2 0" that release would fail for want of a right button.
    ~ScopedPointerMapping() { EXPECT_TRUE(RunShell("xmodmap -e 'pointer = default'")); }
    ScopedPointerMapping(const ScopedPointerMapping&) = delete;
    ScopedPointerMapping& operator=(const ScopedPointerMapping&) = delete;

    const ::testing::AssertionResult& Applied() const { return applied_; }

private:
    ::testing::AssertionResult applied_ = ::testing::AssertionFailure();
};

// One parameter set: the button to inject and the logical number the watcher should report for it.
struct Button {
    const char* name;
    MouseButton button;
    unsigned x_button;
};

void PrintTo(const Button& b, std::ostream* os) { *os << b.name; }

// Sets the action of the one button and leaves the other at its default; nullopt for move_to asks
// for no move.
PointerEvent ButtonEvent(MouseButton button, ButtonAction action, std::optional<Pixel> move_to) {
    PointerEvent event{move_to};
    (button == MouseButton::Left ? event.left : event.right) = action;
    return event;
}

class X11EachButtonTest : public X11ButtonTest, public ::testing::WithParamInterface<Button> {};

// The X server drops the release of a button that is up: no client sees it
// (drops_release_of_up_button).
TEST_P(X11EachButtonTest, ReleasingAButtonThatIsUpSendsNothing) {
    const Button& b = GetParam();
    Inject(ButtonEvent(b.button, ButtonAction::Release, Pixel{10, 20}));
    // nullopt means that no button event arrived.
    EXPECT_EQ(watcher_->Next(), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(LeftAndRight, X11EachButtonTest,
                         ::testing::Values(Button{"left", MouseButton::Left, kLeft},
                                           Button{"right", MouseButton::Right, kRight}),
                         [](const ::testing::TestParamInfo<Button>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(X11ButtonTest, BothButtonsInOneEventGoLeftFirst) {
    // One injection reaches other clients as two button events, both at the new position, so the
    // move comes before either of them.
    Inject({Pixel{123, 456}, ButtonAction::Press, ButtonAction::Press});
    EXPECT_EQ(watcher_->Next(), (ButtonSeen{true, kLeft, 123, 456}));
    EXPECT_EQ(watcher_->Next(), (ButtonSeen{true, kRight, 123, 456}));

    Inject({Pixel{124, 457}, ButtonAction::Release, ButtonAction::Release});
    EXPECT_EQ(watcher_->Next(), (ButtonSeen{false, kLeft, 124, 457}));
    EXPECT_EQ(watcher_->Next(), (ButtonSeen{false, kRight, 124, 457}));
}

// A left-handed user's "left" is physical button 3. Recording reads logical
// buttons, so replay must press the physical button behind the logical one.
TEST_F(X11ButtonTest, ButtonsFollowASwappedPointerMapping) {
    // Set after SetUp opened the desktop, so the desktop has to notice a mapping that changes
    // while it is open.
    const ScopedPointerMapping swapped("3 2 1");
    ASSERT_TRUE(swapped.Applied());

    // Under "3 2 1" logical 1 comes from physical 3, so that is the button to press. Pressing
    // physical 1 would reach the watcher as kRight.
    Inject({Pixel{200, 100}, ButtonAction::Press, ButtonAction::Keep});
    EXPECT_EQ(watcher_->Next(), (ButtonSeen{true, kLeft, 200, 100}));
    PointerReading reading = desktop_->ReadPointer();
    EXPECT_TRUE(reading.left);
    EXPECT_FALSE(reading.right);
    // Opposite actions in one event still go left first: the left is let go before the right goes
    // down.
    Inject({Pixel{200, 100}, ButtonAction::Release, ButtonAction::Press});
    EXPECT_EQ(watcher_->Next(), (ButtonSeen{false, kLeft, 200, 100}));
    EXPECT_EQ(watcher_->Next(), (ButtonSeen{true, kRight, 200, 100}));
    reading = desktop_->ReadPointer();
    EXPECT_FALSE(reading.left);
    EXPECT_TRUE(reading.right);
    Inject({Pixel{200, 100}, ButtonAction::Keep, ButtonAction::Release});
    EXPECT_EQ(watcher_->Next(), (ButtonSeen{false, kRight, 200, 100}));
}

// With physical button 3 switched off no physical button gives logical 3: the
// injection says so and sends nothing, not even its move.
TEST_F(X11ButtonTest, AButtonNoPhysicalButtonGivesFailsWholly) {
    // A known start away from 300,300, so that a move sent by a refused injection would show.
    ASSERT_TRUE(desktop_->PlacePointer({10, 10}));
    const ScopedPointerMapping without_right("1 2 0");
    ASSERT_TRUE(without_right.Applied());

    // The left press alone would be possible, as physical 1 still gives logical 1; it is included
    // to show that the right button's failure holds it back too. A release of the right is refused
    // just like a press.
    for (const ButtonAction action : {ButtonAction::Press, ButtonAction::Release}) {
        const InjectionResult result = desktop_->Inject({Pixel{300, 300}, ButtonAction::Press, action});
        EXPECT_EQ(result.failure,
                  "The X server's pointer mapping gives no physical button for the right button.");
        EXPECT_EQ(watcher_->Next(), std::nullopt);
        EXPECT_EQ(PointerSeenByXdotool(), (RootPoint{10, 10}));
    }

    // With the right button on Keep its missing physical button does not matter, and the same move
    // and left press now go through.
    Inject({Pixel{300, 300}, ButtonAction::Press, ButtonAction::Keep});
    EXPECT_EQ(watcher_->Next(), (ButtonSeen{true, kLeft, 300, 300}));
    Inject({std::nullopt, ButtonAction::Release, ButtonAction::Keep});
    EXPECT_EQ(watcher_->Next(), (ButtonSeen{false, kLeft, 300, 300}));
}

}  // namespace
}  // namespace vellumar::testing
