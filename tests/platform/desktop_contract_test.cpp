// What every desktop backend promises, run over each backend that can start
// here (see the INSTANTIATE lines beside each program's backends).
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "platform/desktop_row_cases.h"
#include "platform/session_environment.h"
#include "tests/platform/desktop_contract.h"

namespace vellumar::testing {
namespace {

constexpr std::array kButtons{MouseButton::Left, MouseButton::Right};
constexpr std::array kKeys{Key::Escape, Key::Shift, Key::Control};

const char* NameOf(MouseButton button) { return button == MouseButton::Left ? "left" : "right"; }

const char* NameOf(Key key) {
    switch (key) {
        case Key::Escape: return "Escape";
        case Key::Shift: return "Shift";
        case Key::Control: return "Control";
    }
    return "?";
}

// One button's change, optionally with a move.
PointerEvent ButtonEvent(MouseButton button, ButtonAction action,
                         std::optional<Pixel> move_to = std::nullopt) {
    PointerEvent event{move_to};
    (button == MouseButton::Left ? event.left : event.right) = action;
    return event;
}

// Edge pixels -1, 0, 1, w-1, w, w+1 on both axes, mixed corners, the middle,
// and far targets: a 16-bit protocol coordinate would wrap 65536 + 464 to 464,
// and a 32-bit product overflows at the extremes.
std::vector<Pixel> EdgeTargets(ScreenSize screen) {
    const std::int32_t w = screen.width;
    const std::int32_t h = screen.height;
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    return {{-1, -1},
            {0, 0},
            {1, 1},
            {w - 1, h - 1},
            {w, h},
            {w + 1, h + 1},
            {0, h - 1},
            {w - 1, 0},
            {-1, h},
            {w, -1},
            {w / 2, h / 2},
            {65536 + 464, 65536 + 300},
            {-65536 + 100, -65536 + 50},
            {kMax, 5},
            {5, kMin},
            {kMin, kMax}};
}

TEST_P(DesktopContractTest, SaysItsNameAndAbilities) {
    EXPECT_EQ(desktop().Name(), backend().ExpectedName());
    EXPECT_EQ(desktop().Abilities(), backend().ExpectedAbilities());
    const PointerReaderOrWhyNot access = desktop().Reader();
    EXPECT_EQ(access.reader != nullptr, backend().ExpectsReader());
    EXPECT_EQ(desktop().Reader().reader, access.reader) << "the same reader at every call";
    if (access.reader != nullptr) {
        EXPECT_EQ(access.why_not, "");
    }
}

// What the desktop's row tells the texts for people (platform/README.md, "A
// desktop's row") is what the desktop does: one of its row's cases.
TEST_P(DesktopContractTest, DoesWhatOneOfItsRowsCasesSays) {
    const DesktopAbilities abilities = desktop().Abilities();
    const bool records = desktop().Reader().reader != nullptr;
    bool has_row = false;
    bool agrees = false;
    for (const DesktopRowCase& row_case : kDesktopRowCases) {
        if (!SameName(row_case.desktop, desktop().Name())) continue;
        has_row = true;
        agrees =
            agrees || (row_case.records == records && row_case.esc_stops_replay == abilities.watches_escape &&
                       row_case.mouse_stops_replay == abilities.stops_when_taken_back);
    }
    EXPECT_TRUE(has_row) << desktop().Name() << " has no row";
    EXPECT_TRUE(agrees) << desktop().Name() << ": a reader " << records << ", Esc stops a replay "
                        << abilities.watches_escape << ", stops_when_taken_back "
                        << abilities.stops_when_taken_back << " is none of its row's cases";
}

TEST_P(DesktopContractTest, PrimaryScreenIsTheSystems) {
    EXPECT_EQ(desktop().PrimaryScreen(), backend().ExpectedScreen());
}

// A pixel to go to before each target, away from where it lands: an outside
// view that sees motions sees none where the pointer does not move.
Pixel AwayFrom(Pixel lands) { return lands == Pixel{101, 103} ? Pixel{103, 101} : Pixel{101, 103}; }

TEST_P(DesktopContractTest, PlacedPixelsReadBack) {
    for (const Pixel target : EdgeTargets(backend().ExpectedScreen())) {
        SCOPED_TRACE(::testing::Message() << "placed at " << target.x << "," << target.y);
        const Pixel lands = backend().Lands(target);
        ASSERT_TRUE(desktop().PlacePointer(AwayFrom(lands)));
        ExpectPointer({AwayFrom(lands)});
        ASSERT_TRUE(desktop().PlacePointer(target));
        ExpectPointer({lands});
    }
}

TEST_P(DesktopContractTest, InjectedMovesReachThePixel) {
    for (const Pixel target : EdgeTargets(backend().ExpectedScreen())) {
        SCOPED_TRACE(::testing::Message() << "moved to " << target.x << "," << target.y);
        const Pixel lands = backend().Lands(target);
        InjectionResult result = desktop().Inject({AwayFrom(lands)});
        ASSERT_TRUE(result.ok()) << result.failure;
        ExpectPointer({AwayFrom(lands)});
        result = desktop().Inject({target});
        ASSERT_TRUE(result.ok()) << result.failure;
        ExpectPointer({lands});
    }
}

// Every column on a falling diagonal and every row on a rising one, so no
// pixel of either axis lands one short: read back, or seen from outside
// where the desktop cannot read the pointer.
TEST_P(DesktopContractTest, InjectedMovesLandExactlyOnEveryColumnAndRow) {
    const ScreenSize screen = backend().ExpectedScreen();
    const bool reads_pointer = backend().ExpectsReader();
    const auto lands_exactly = [&](Pixel target) -> ::testing::AssertionResult {
        const InjectionResult result = desktop().Inject({target});
        if (!result.ok()) {
            return ::testing::AssertionFailure() << result.failure;
        }
        if (!reads_pointer) {
            return backend().SeenFromOutside({target});
        }
        if (reader().ReadPointer().position != target) {
            return ::testing::AssertionFailure() << "read elsewhere";
        }
        return ::testing::AssertionSuccess();
    };
    // From a known place away from the first target, which an outside view
    // of motions would not see where the pointer already is.
    ASSERT_TRUE(lands_exactly(AwayFrom({0, screen.height - 1})));
    for (std::int32_t x = 0; x < screen.width; ++x) {
        const std::int32_t y = screen.height - 1 - x * (screen.height - 1) / (screen.width - 1);
        ASSERT_TRUE(lands_exactly({x, y})) << "column " << x;
    }
    for (std::int32_t y = 0; y < screen.height; ++y) {
        ASSERT_TRUE(lands_exactly({screen.width - 1 - y, y})) << "row " << y;
    }
}

TEST_P(DesktopContractTest, PlacementsAndMovesPressNothing) {
    ASSERT_TRUE(desktop().PlacePointer({610, 310}));
    ExpectPointer({Pixel{610, 310}});
    const InjectionResult result = desktop().Inject({Pixel{600, 300}});
    ASSERT_TRUE(result.ok()) << result.failure;
    ExpectPointer({Pixel{600, 300}});
}

TEST_P(DesktopContractTest, EachButtonPressesAndReleasesAtTheNewPosition) {
    for (const MouseButton button : kButtons) {
        SCOPED_TRACE(NameOf(button));
        const bool is_left = button == MouseButton::Left;

        InjectionResult result = desktop().Inject(ButtonEvent(button, ButtonAction::Press, Pixel{300, 200}));
        ASSERT_TRUE(result.ok()) << result.failure;
        ExpectPointer({Pixel{300, 200}, is_left, !is_left});

        result = desktop().Inject(ButtonEvent(button, ButtonAction::Release, Pixel{700, 500}));
        ASSERT_TRUE(result.ok()) << result.failure;
        ExpectPointer({Pixel{700, 500}, false, false});
    }
}

TEST_P(DesktopContractTest, AButtonWithoutAMoveChangesWhereThePointerIs) {
    for (const MouseButton button : kButtons) {
        SCOPED_TRACE(NameOf(button));
        const bool is_left = button == MouseButton::Left;
        ASSERT_TRUE(desktop().PlacePointer({40, 50}));
        InjectionResult result = desktop().Inject(ButtonEvent(button, ButtonAction::Press));
        ASSERT_TRUE(result.ok()) << result.failure;
        ExpectPointer({Pixel{40, 50}, is_left, !is_left});

        result = desktop().Inject(ButtonEvent(button, ButtonAction::Release));
        ASSERT_TRUE(result.ok()) << result.failure;
        ExpectPointer({Pixel{40, 50}, false, false});
    }
}

TEST_P(DesktopContractTest, BothButtonsChangeInOneEvent) {
    InjectionResult result = desktop().Inject({Pixel{123, 456}, ButtonAction::Press, ButtonAction::Press});
    ASSERT_TRUE(result.ok()) << result.failure;
    ExpectPointer({Pixel{123, 456}, true, true});

    result = desktop().Inject({Pixel{124, 457}, ButtonAction::Release, ButtonAction::Release});
    ASSERT_TRUE(result.ok()) << result.failure;
    ExpectPointer({Pixel{124, 457}, false, false});
}

// The replayer lets go of both buttons when it stops, whatever it pressed; a
// button already up must stay up and still press normally afterwards.
TEST_P(DesktopContractTest, ReleasingAButtonThatIsUpIsHarmless) {
    for (const MouseButton button : kButtons) {
        SCOPED_TRACE(NameOf(button));
        const bool is_left = button == MouseButton::Left;
        InjectionResult result = desktop().Inject(ButtonEvent(button, ButtonAction::Release, Pixel{20, 30}));
        ASSERT_TRUE(result.ok()) << result.failure;
        ExpectPointer({Pixel{20, 30}, false, false});

        result = desktop().Inject(ButtonEvent(button, ButtonAction::Press));
        ASSERT_TRUE(result.ok()) << result.failure;
        ExpectPointer({Pixel{20, 30}, is_left, !is_left});
        result = desktop().Inject(ButtonEvent(button, ButtonAction::Release));
        ASSERT_TRUE(result.ok()) << result.failure;
        ExpectPointer({Pixel{20, 30}, false, false});
    }
}

// A click between two readings is told by the second one as a press of that
// button, once, though the button is up again (the recorder's latch).
TEST_P(DesktopContractTest, AClickBetweenTwoReadingsCountsOnePress) {
    if (!backend().ExpectsReader()) GTEST_SKIP() << "reads no buttons";
    for (const MouseButton button : kButtons) {
        SCOPED_TRACE(NameOf(button));
        static_cast<void>(reader().ReadPointer());
        InjectionResult result = desktop().Inject(ButtonEvent(button, ButtonAction::Press, Pixel{40, 50}));
        ASSERT_TRUE(result.ok()) << result.failure;
        result = desktop().Inject(ButtonEvent(button, ButtonAction::Release));
        ASSERT_TRUE(result.ok()) << result.failure;
        result = desktop().ConfirmInjected();
        ASSERT_TRUE(result.ok()) << result.failure;
        PointerReading reading = reader().ReadPointer();
        EXPECT_FALSE(reading.left || reading.right);
        const bool left = button == MouseButton::Left;
        EXPECT_EQ(reading.left_presses, left ? 1U : 0U);
        EXPECT_EQ(reading.right_presses, left ? 0U : 1U);
        reading = reader().ReadPointer();
        EXPECT_EQ(reading.left_presses + reading.right_presses, 0U) << "counted again by the next reading";
    }
}

// A desktop that cannot read the keys says none is down.
TEST_P(DesktopContractTest, KeysReadDownOnlyWhileHeld) {
    const auto down_pattern = [&] {
        std::string pattern;
        for (const Key key : kKeys) {
            pattern += desktop().KeyDown(key) ? '1' : '0';
        }
        return pattern;
    };
    EXPECT_EQ(down_pattern(), "000");
    if (!backend().ExpectedAbilities().reads_keys) {
        return;
    }
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        SCOPED_TRACE(NameOf(kKeys[i]));
        std::string only_this(kKeys.size(), '0');
        only_this[i] = '1';
        ASSERT_TRUE(HoldKey(kKeys[i], true));
        EXPECT_EQ(down_pattern(), only_this);
        ASSERT_TRUE(HoldKey(kKeys[i], false));
        EXPECT_EQ(down_pattern(), "000");
    }
}

// A watch asked for Esc tells it held, where the desktop watches Esc; one
// not asked for it never does. Ends with the watch, which gives Esc back.
TEST_P(DesktopContractTest, AWatchTellsEscOnlyWhereAskedForIt) {
    const DesktopAbilities abilities = backend().ExpectedAbilities();
    if (!abilities.reads_keys) GTEST_SKIP() << "the test cannot press a key this desktop reads";
    for (const bool asked : {true, false}) {
        SCOPED_TRACE(asked ? "asked for Esc" : "not asked for Esc");
        const std::unique_ptr<Watch> watch = desktop().StartWatch({.escape = asked});
        EXPECT_FALSE(watch->EscapePressed());
        ASSERT_TRUE(HoldKey(Key::Escape, true));
        EXPECT_EQ(watch->EscapePressed(), asked && abilities.watches_escape);
        EXPECT_EQ(watch->EscapePressed(), asked && abilities.watches_escape) << "held still";
        ASSERT_TRUE(HoldKey(Key::Escape, false));
        // A desktop that counts presses may tell the last one once more.
        static_cast<void>(watch->EscapePressed());
        EXPECT_FALSE(watch->EscapePressed());
    }
}

}  // namespace
}  // namespace vellumar::testing
