/*
 * Checks that no button stays down in the window once a replay finishes, the desktop closes, or a
 * program holding the buttons is ended by a signal. Each case presses both buttons at a known
 * pixel, lets go in its own way, and looks for the releases only among the events after the
 * presses.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/gnome/gnome_fixture.h"

namespace vellumar::testing {
namespace {

using namespace std::chrono_literals;

class GnomeRelease : public GnomeDesktopTest {
protected:
    // Presses both buttons at the pixel and waits for the window to see it.
    std::size_t HoldBoth(Pixel at) {
        // Counted before the injection, so the presses cannot arrive ahead of the place where the
        // search begins.
        const std::size_t from = window_->Count();
        InjectOk(PointerEvent{at, ButtonAction::Press, ButtonAction::Press});
        return ExpectSeen({"press", "right", at}, ExpectSeen({"press", "left", at}, from));
    }
};

TEST_F(GnomeRelease, TheReplaysFinishReleasesBothWhereThePointerIs) {
    const std::size_t from = HoldBoth({200, 210});
    InjectOk(MoveTo(220, 230));
    InjectOk(PointerEvent{std::nullopt, ButtonAction::Release, ButtonAction::Release});
    // The inner call runs first and finds the left release; the outer one searches on from there
    // for the right.
    ExpectSeen({"release", "right", {220, 230}}, ExpectSeen({"release", "left", {220, 230}}, from));
}

// mutter's virtual pointer lets go of what it holds when its session closes.
TEST_F(GnomeRelease, ClosingTheDesktopReleasesWhatItHeld) {
    const std::size_t from = HoldBoth({300, 310});
    desktop_.reset();
    // Both searches start at the same index, so the two releases may come in either order.
    ExpectSeen({"release", "left", {300, 310}}, from);
    ExpectSeen({"release", "right", {300, 310}}, from);
}

class GnomeReleaseOnSignal : public GnomeRelease, public ::testing::WithParamInterface<int> {};

// The session ends with the program's bus connection, however the program
// ended.
TEST_P(GnomeReleaseOnSignal, AProgramEndedBySignalHasItsButtonsReleased) {
    // The signal's number shifts the pixel, so each case has its own: SIGINT is 2 and gives
    // 402,410.
    const Pixel at{400 + GetParam(), 410};
    const std::size_t start = window_->Count();
    ChildProcess holder({BUTTON_HOLDER, std::to_string(at.x), std::to_string(at.y)});
    // The signal may be sent only once the holder reports its buttons down; earlier there might be
    // nothing to release.
    ASSERT_TRUE(holder.AwaitLine([](const std::string& line) { return line == "held"; }, 10s));
    const std::size_t from = ExpectSeen({"press", "right", at}, ExpectSeen({"press", "left", at}, start));
    holder.Kill(GetParam());
    ExpectSeen({"release", "left", at}, from);
    ExpectSeen({"release", "right", at}, from);
}

INSTANTIATE_TEST_SUITE_P(Signals, GnomeReleaseOnSignal, ::testing::Values(SIGKILL, SIGTERM, SIGINT),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // glibc gives the short name without its prefix, such as KILL for
                             // SIGKILL, which is valid in a test name.
                             return std::string(sigabbrev_np(info.param));
                         });

}  // namespace
}  // namespace vellumar::testing
