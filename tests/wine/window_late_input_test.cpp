// Clicks and scroll steps that reach the window for a control it has
// disabled, or while one of its boxes is open, and a held slider whose every
// step fails.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/wine/modal_answerer.h"
#include "tests/wine/window_fixture.h"

namespace vellumar::testing {
namespace {

// How a click reaches a button the window has disabled, or reaches it while a
// box or dialog of the window is open (which disables the window): the
// button's notification itself, a BM_CLICK message to the button (as
// automation tools send), or its mnemonic through the dialog keys.
enum class Delivery { kNotification, kButtonClickMessage, kMnemonic, kNotificationWhileABoxIsOpen };

struct LateClick {
    const char* name;
    Part button;
    Delivery delivery;
    // Clicked first, to reach the state where the button is offered (Save
    // needs a recording that stopped).
    std::vector<Part> clicked_before;
    std::size_t timers_before;
};

void PrintTo(const LateClick& click, std::ostream* out) { *out << click.name; }

class LateClickTest : public Win32WindowTest, public ::testing::WithParamInterface<LateClick> {
protected:
    void Deliver(Part button, Delivery delivery) {
        if (delivery == Delivery::kButtonClickMessage) {
            ::SendMessageW(Child(button), BM_CLICK, 0, 0);
        } else if (delivery == Delivery::kMnemonic) {
            // Alt with the letter, as the program's message loop hands it over.
            const auto letter = static_cast<WPARAM>(MnemonicOf(LayoutOf(button)));
            ASSERT_NE(letter, 0U) << LayoutOf(button).name;
            MSG key{form_->Handle(), WM_SYSCHAR, letter, LPARAM{1} << 29, 0, {}};
            ::IsDialogMessageW(form_->Handle(), &key);
        } else {
            Click(button);
        }
        Pump();
    }

    std::string StepFileText() const {
        std::ifstream step_file("default.stp", std::ios::binary);
        return {std::istreambuf_iterator<char>(step_file), {}};
    }
};

TEST_P(LateClickTest, IsDroppedAndTheSameClickActsOnceOffered) {
    CreateWithDefaultPair(50);
    for (Part part : GetParam().clicked_before) Click(part);
    const std::string step_file = StepFileText();
    ModalAnswerer answerer;
    HWND button = Child(GetParam().button);
    const bool box_open = GetParam().delivery == Delivery::kNotificationWhileABoxIsOpen;
    ::EnableWindow(button, box_open ? TRUE : FALSE);
    if (box_open) ::EnableWindow(form_->Handle(), FALSE);
    Deliver(GetParam().button, GetParam().delivery);
    EXPECT_EQ(timers_.RunningCount(), GetParam().timers_before);
    EXPECT_TRUE(answerer.Captions().empty()) << answerer.Captions().front();
    EXPECT_EQ(StepFileText(), step_file) << "the default pair was written";

    ::EnableWindow(form_->Handle(), TRUE);
    ::EnableWindow(button, TRUE);
    Deliver(GetParam().button, GetParam().delivery);
    const bool acted = timers_.RunningCount() != GetParam().timers_before || !answerer.Captions().empty() ||
                       StepFileText() != step_file;
    EXPECT_TRUE(acted) << "the same click for the offered button did nothing";
}

INSTANTIATE_TEST_SUITE_P(
    EveryButton, LateClickTest,
    ::testing::Values(
        LateClick{"StartNotified", Part::Start, Delivery::kNotification, {}, 0},
        LateClick{"StopNotified", Part::Stop, Delivery::kNotification, {Part::Start}, 1},
        LateClick{"SaveNotified", Part::Save, Delivery::kNotification, {Part::Start, Part::Stop}, 0},
        LateClick{"AutoNotified", Part::Auto, Delivery::kNotification, {}, 0},
        LateClick{"LoadNotified", Part::Load, Delivery::kNotification, {}, 0},
        LateClick{"StartByButtonMessage", Part::Start, Delivery::kButtonClickMessage, {}, 0},
        LateClick{"AutoByButtonMessage", Part::Auto, Delivery::kButtonClickMessage, {}, 0},
        LateClick{"LoadByButtonMessage", Part::Load, Delivery::kButtonClickMessage, {}, 0},
        LateClick{"StartByMnemonic", Part::Start, Delivery::kMnemonic, {}, 0},
        LateClick{"StopByMnemonic", Part::Stop, Delivery::kMnemonic, {Part::Start}, 1},
        LateClick{"AutoByMnemonic", Part::Auto, Delivery::kMnemonic, {}, 0},
        LateClick{"LoadByMnemonic", Part::Load, Delivery::kMnemonic, {}, 0},
        LateClick{"StartWhileABoxIsOpen", Part::Start, Delivery::kNotificationWhileABoxIsOpen, {}, 0},
        LateClick{"AutoWhileABoxIsOpen", Part::Auto, Delivery::kNotificationWhileABoxIsOpen, {}, 0},
        LateClick{"LoadWhileABoxIsOpen", Part::Load, Delivery::kNotificationWhileABoxIsOpen, {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Win32WindowTest, AScrollForADisabledSliderOrWhileABoxIsOpenIsDropped) {
    Create();
    HWND bar = Child(Part::WriteInterval);
    ::EnableWindow(bar, FALSE);
    Scroll(Part::WriteInterval, SB_LINERIGHT);
    EXPECT_EQ(form_->SliderPosition(Slider::WriteInterval), 20);
    ::EnableWindow(bar, TRUE);
    ::EnableWindow(form_->Handle(), FALSE);
    Scroll(Part::WriteInterval, SB_LINERIGHT);
    EXPECT_EQ(form_->SliderPosition(Slider::WriteInterval), 20);
    ::EnableWindow(form_->Handle(), TRUE);
    Scroll(Part::WriteInterval, SB_LINERIGHT);
    EXPECT_EQ(form_->SliderPosition(Slider::WriteInterval), 21);
}

HWND held_bar = nullptr;

void CALLBACK ReleaseHeldBar(HWND, UINT, UINT_PTR, DWORD) {
    ::PostMessageW(held_bar, WM_LBUTTONUP, 0, MAKELPARAM(1, 1));
}

// Every step of the held slider fails, since the trace file cannot be read.
// The scroll bar repeats its step on a timer until it sees the button come
// up, which here comes only after two seconds, long after the first box.
TEST_F(Win32WindowTest, HoldingTheStartSliderOnAFailingPreviewGivesOneBox) {
    std::ofstream("default.stp", std::ios::binary) << "50\r\n";
    std::filesystem::create_directory("default.trc");
    Create();
    HWND bar = Child(Part::AutoPosition);
    RECT area{};
    ::GetClientRect(bar, &area);
    const LPARAM right_arrow = MAKELPARAM(area.right - 3, area.bottom / 2);
    ModalAnswerer answerer;
    held_bar = bar;
    const UINT_PTR release = ::SetTimer(nullptr, 0, 2000, &ReleaseHeldBar);
    // The scroll bar follows the press in a loop of its own, until the release
    // or until it loses the mouse.
    ::SendMessageW(bar, WM_LBUTTONDOWN, MK_LBUTTON, right_arrow);
    PumpFor(3000);
    ::KillTimer(nullptr, release);
    ASSERT_EQ(answerer.Captions().size(), 1U);
    EXPECT_EQ(answerer.Captions().front(), "Vellumar10");
}

}  // namespace
}  // namespace vellumar::testing
