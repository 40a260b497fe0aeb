/*
 * Starts the suite's X server, opens a desktop on it before each test and lets go of both buttons
 * afterwards. A server that fails to start leaves its error text behind, which SetUp reports in
 * each test.
 */
#include "tests/platform/x11_fixture.h"

#include <cstdlib>
#include <stdexcept>

namespace vellumar::testing {

std::unique_ptr<XvfbServer> X11Test::server_;
std::string X11Test::server_error_;

void X11Test::StartServer(const std::vector<std::string>& extra_arguments) {
    server_error_.clear();
    try {
        server_ = std::make_unique<XvfbServer>(extra_arguments);
    } catch (const std::exception& e) {
        server_error_ = e.what();
    }
}

void X11Test::SetUp() {
    ASSERT_TRUE(server_ != nullptr) << "no X server for this suite: " << server_error_;
    setenv("DISPLAY", DisplayName().c_str(), 1);
    std::string why_not;
    desktop_ = X11Desktop::Open(DisplayName().c_str(), why_not);
    ASSERT_TRUE(desktop_ != nullptr) << why_not;
}

void X11Test::TearDown() {
    // GoogleTest runs TearDown even after SetUp failed, when there may be no desktop.
    if (desktop_ == nullptr) {
        return;
    }
    // The server outlives the test, so a button left down would carry over into the next.
    const InjectionResult released =
        desktop_->Inject({std::nullopt, ButtonAction::Release, ButtonAction::Release});
    EXPECT_TRUE(released.ok()) << released.failure;
    const PointerReading reading = desktop_->ReadPointer();
    EXPECT_FALSE(reading.left);
    EXPECT_FALSE(reading.right);
}

}  // namespace vellumar::testing
