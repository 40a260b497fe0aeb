#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/desktop.h"
#include "tests/support/desktop_printing.h"
#include "tests/wayland/watcher_process.h"

namespace vellumar::testing {

// A test on the sway that with-sway.sh started: the watcher covers every
// output; the backend under test is opened by the test.
class WlrootsFixture : public ::testing::Test {
protected:
    void SetUp() override;
    // On a failure, shows all the watcher saw.
    void TearDown() override;

    // Opens the backend and waits until the seat has its pointer.
    std::unique_ptr<Desktop> OpenDesktop();

    // Waits for the watcher to show the output with this rectangle.
    void ExpectOutput(const std::string& name, std::int32_t x, std::int32_t y, std::int32_t width,
                      std::int32_t height);
    // Waits for the watcher to show the output, wherever it is.
    WatchedEvent AwaitOutput(const std::string& name);

    // Moves there, with Inject or (placing) PlacePointer, and expects the
    // watcher to see the pointer exactly on layout pixel (x, y). Moves to
    // away_ first, since a compositor drops a motion to where the pointer
    // already is.
    void ExpectMoveLandsAt(Desktop& desktop, Pixel target, std::int32_t x, std::int32_t y,
                           bool placing = false);
    // The same, and that the pointer is on the named output's surface.
    void ExpectMoveLandsOn(Desktop& desktop, Pixel target, std::int32_t x, std::int32_t y,
                           const std::string& output);

    // Runs a sway command (swaymsg) on the sway under test or, nested, on
    // the one whose windows its outputs are.
    static void Sway(const std::vector<std::string>& command);
    static void ParentSway(const std::vector<std::string>& command);

    // The first output, as with-sway.sh named it (HEADLESS-1 or WL-1).
    std::string first_output_;
    // A desktop pixel moved to between two moves, and its layout pixel.
    Pixel away_{101, 103};
    Pixel away_layout_{101, 103};
    WatcherProcess watcher_;
};

}  // namespace vellumar::testing
