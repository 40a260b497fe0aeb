// The sliders, the progress bar and the check box as the engine drives them
// through the panel and as their messages reach it.
#include <string>
#include <vector>

#include "tests/wine/window_fixture.h"

namespace vellumar::testing {
namespace {

TEST_F(Win32WindowTest, StartUpSetsTheRangesFromThePairAndTheScreen) {
    CreateWithDefaultPair(250);
    // 250 samples have the indices 0 to 249, hence 249 steps and a slider that ends at 249.
    EXPECT_EQ(TextOf(Child(Part::Label_step)), "249 Steps");
    const SCROLLINFO position = Shown(Part::AutoPosition);
    EXPECT_EQ(position.nMin, 0);
    EXPECT_EQ(position.nMax, 249);
    const SCROLLINFO offset_x = Shown(Part::Offset_x);
    // Half the simulated screen either way: 1024 by 768 gives 512 across and 384 down.
    EXPECT_EQ(offset_x.nMin, -512);
    EXPECT_EQ(offset_x.nMax, 512);
    EXPECT_EQ(offset_x.nPos, 0);
    const SCROLLINFO offset_y = Shown(Part::Offset_y);
    EXPECT_EQ(offset_y.nMin, -384);
    EXPECT_EQ(offset_y.nMax, 384);
    // A scroll bar with a page size stops short of its maximum: with a page of 10 this one would
    // end at 375 instead of 384.
    EXPECT_EQ(offset_y.nPage, 0U);
}

// The rule the engine relies on: a new range that moves the position is a
// change, reported before the call returns; the bar shows it.
TEST_F(Win32WindowTest, ANewRangeThatMovesThePositionReportsTheChange) {
    CreateWithDefaultPair(250);
    Scroll(Part::AutoPosition, SB_RIGHT);
    ASSERT_EQ(form_->SliderPosition(Slider::AutoPosition), 249);
    // Sample i of the default pair lies at (i, 2 i), so position 249 places the pointer at (249,
    // 498).
    ASSERT_EQ(Placements().back(),
              (DesktopAction{DesktopAction::Kind::Placement, PointerEvent{Pixel{249, 498}}}));

    // The position 249 no longer fits and is pulled back to 99, which must place the pointer at
    // (99, 198) without any message being pumped.
    form_->SetSliderMax(Slider::AutoPosition, 99);

    EXPECT_EQ(form_->SliderPosition(Slider::AutoPosition), 99);
    EXPECT_EQ(Placements().back(),
              (DesktopAction{DesktopAction::Kind::Placement, PointerEvent{Pixel{99, 198}}}));
    EXPECT_EQ(Shown(Part::AutoPosition).nPos, 99);
    EXPECT_EQ(Shown(Part::AutoPosition).nMax, 99);

    // Widening the range to 150 leaves the position at 99, so the number of placements must not
    // grow.
    const std::size_t placed = Placements().size();
    form_->SetSliderMax(Slider::AutoPosition, 150);
    EXPECT_EQ(Placements().size(), placed) << "a range that keeps the position is no change";
    EXPECT_EQ(Shown(Part::AutoPosition).nMax, 150);
}

// One scroll request and the position it must lead to from the start value of 20.
struct ScrollCase {
    const char* name;
    int request;
    int expected;
};

void PrintTo(const ScrollCase& scroll, std::ostream* out) { *out << scroll.name; }

class ScrollRequestTest : public Win32WindowTest, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(ScrollRequestTest, MovesTheWriteIntervalAndItsLabel) {
    Create();
    // The label is checked along with the slider and the bar, since all three must tell the same
    // interval after one request.
    Scroll(Part::WriteInterval, GetParam().request);
    EXPECT_EQ(form_->SliderPosition(Slider::WriteInterval), GetParam().expected);
    EXPECT_EQ(Shown(Part::WriteInterval).nPos, GetParam().expected);
    EXPECT_EQ(TextOf(Child(Part::Write_title)), "Write : " + std::to_string(GetParam().expected) + "ms");
}

// Line and page both move by 1, and the ends are 5 and 100. The end-of-scroll notice closes a
// scroll and must not move anything.
INSTANTIATE_TEST_SUITE_P(
    Requests, ScrollRequestTest,
    ::testing::Values(ScrollCase{"LineRight", SB_LINERIGHT, 21}, ScrollCase{"LineLeft", SB_LINELEFT, 19},
                      ScrollCase{"PageRight", SB_PAGERIGHT, 21}, ScrollCase{"PageLeft", SB_PAGELEFT, 19},
                      ScrollCase{"ToTheLeftEnd", SB_LEFT, 5}, ScrollCase{"ToTheRightEnd", SB_RIGHT, 100},
                      ScrollCase{"EndOfScrollIsNoMove", SB_ENDSCROLL, 20}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Win32WindowTest, ModifiersHeldAtAPositionChangeSetTheNextArrowStep) {
    CreateWithDefaultPair(2000);
    // The key is read when the position changes, and it sets the size of the following step: the
    // first arrow still moves by 1, from 0 to 1, and the second by 10, to 11, although Control is
    // up by then.
    desktop_.SetKey(Key::Control, true);
    Scroll(Part::AutoPosition, SB_LINERIGHT);
    EXPECT_EQ(form_->SliderPosition(Slider::AutoPosition), 1) << "the step in force before the change";
    desktop_.SetKey(Key::Control, false);
    Scroll(Part::AutoPosition, SB_LINERIGHT);
    EXPECT_EQ(form_->SliderPosition(Slider::AutoPosition), 11);
    Scroll(Part::AutoPosition, SB_PAGERIGHT);
    EXPECT_EQ(form_->SliderPosition(Slider::AutoPosition), 12) << "the large change stays 1";
}

TEST_F(Win32WindowTest, ProgressBarFollowsThePanel) {
    Create();
    form_->SetProgressMax(60);
    form_->SetProgressPosition(40);
    // Receives both limits. The FALSE in the message only picks which limit is returned, and that
    // result is not used.
    PBRANGE range{};
    ::SendMessageW(Child(Part::ProgressBar), PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
    EXPECT_EQ(range.iLow, 0);
    EXPECT_EQ(range.iHigh, 60);
    EXPECT_EQ(form_->ProgressPosition(), 40);
}

TEST_F(Win32WindowTest, LoopCheckBoxIsReadByThePanel) {
    // BM_SETCHECK sends the parent no click notification, so the form sees the new state only by
    // asking the control itself.
    Create();
    EXPECT_FALSE(form_->LoopChecked());
    ::SendMessageW(Child(Part::Loop), BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_TRUE(form_->LoopChecked());
}

}  // namespace
}  // namespace vellumar::testing
