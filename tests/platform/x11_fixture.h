#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/x11/x11_desktop.h"
#include "tests/support/desktop_printing.h"
#include "tests/platform/x_clients.h"
#include "tests/platform/xvfb_server.h"

namespace vellumar::testing {

// One Xvfb per test suite, and a fresh X11Desktop on it for every test. DISPLAY
// points at the suite's server during each test, for the command-line clients.
// A suite needing other server options hides SetUpTestSuite and calls
// StartServer with them. Every test ends with both buttons let go and seen up.
class X11Test : public ::testing::Test {
public:
    static void SetUpTestSuite() { StartServer({}); }
    static void TearDownTestSuite() { server_.reset(); }

protected:
    static void StartServer(const std::vector<std::string>& extra_arguments);
    static const std::string& DisplayName() { return server_->DisplayName(); }

    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<X11Desktop> desktop_;

private:
    static std::unique_ptr<XvfbServer> server_;
    static std::string server_error_;
};

}  // namespace vellumar::testing
