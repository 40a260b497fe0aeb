#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/wayland/gnome/gnome_desktop.h"
#include "tests/gnome/pointer_log_window.h"

namespace vellumar::testing {

// The GNOME desktop of the headless mutter the test runs on, with the
// pointer-logging window over the whole monitor. Each case ends with both
// buttons up as the window saw them.
class GnomeDesktopTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // What must be on the desktop before the backend opens.
    virtual void BeforeOpen() {}

    // Injects and expects success.
    void InjectOk(const PointerEvent& event);
    // Waits for the window to see this from event index from on; returns the
    // index after it.
    std::size_t ExpectSeen(const PointerSeen& wanted, std::size_t from);

    std::unique_ptr<PointerLogWindow> window_;
    std::unique_ptr<GnomeDesktop> desktop_;
};

// Opens the GNOME desktop of the mutter the test runs on and moves the
// pointer until the window sees it; nullptr, with why in failure, when
// either fails.
std::unique_ptr<GnomeDesktop> OpenSeenBy(PointerLogWindow& window, std::string& failure);

PointerEvent MoveTo(std::int32_t x, std::int32_t y, ButtonAction left = ButtonAction::Keep,
                    ButtonAction right = ButtonAction::Keep);

}  // namespace vellumar::testing
