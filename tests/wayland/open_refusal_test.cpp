/*
 * Points WAYLAND_DISPLAY at nothing usable and checks that OpenWlrootsDesktop returns null and
 * explains itself through why_not. The fixture saves the variable before each test and puts it
 * back afterwards, so tests run later in the same process still find their compositor.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/wayland/wlroots/open_wlroots_desktop.h"

namespace vellumar::testing {
namespace {

// Why opening refuses where there is no compositor to talk to; a compositor
// without virtual pointers is met in the tests on sway.
class OpenRefusal : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("WAYLAND_DISPLAY");
        // Copied into a string because a later setenv or unsetenv may invalidate what getenv
        // returned. Empty means the variable was unset, which TearDown restores by unsetting it.
        kept_ = display != nullptr ? std::optional<std::string>(display) : std::nullopt;
    }
    void TearDown() override {
        if (kept_) {
            setenv("WAYLAND_DISPLAY", kept_->c_str(), 1);
        } else {
            unsetenv("WAYLAND_DISPLAY");
        }
    }

private:
    std::optional<std::string> kept_;
};

TEST_F(OpenRefusal, WithoutWaylandDisplay) {
    unsetenv("WAYLAND_DISPLAY");
    std::string why_not;
    EXPECT_EQ(OpenWlrootsDesktop(why_not), nullptr);
    EXPECT_EQ(why_not, "No Wayland session: WAYLAND_DISPLAY is not set.");
}

TEST_F(OpenRefusal, NamesTheCompositorItCannotReach) {
    setenv("WAYLAND_DISPLAY", "/nonexistent/vellumar-wayland-0", 1);
    std::string why_not;
    EXPECT_EQ(OpenWlrootsDesktop(why_not), nullptr);
    // Searching backwards from index 0 can only match at the start, so 0 means the message has
    // this prefix.
    EXPECT_EQ(
        why_not.rfind("Cannot connect to the Wayland compositor \"/nonexistent/vellumar-wayland-0\" (", 0),
        0u)
        << why_not;
    EXPECT_NE(why_not.find("is it running"), std::string::npos) << why_not;
}

}  // namespace
}  // namespace vellumar::testing
