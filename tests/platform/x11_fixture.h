#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/x11/x11_desktop.h"
#include "tests/platform/xvfb_server.h"

namespace vellumar {

// Root-window pixel, as X clients see it.
struct RootPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const RootPoint&, const RootPoint&) = default;
};

inline void PrintTo(const RootPoint& p, std::ostream* os) { *os << p.x << "," << p.y; }

// Runs a shell command against the current DISPLAY; fails unless it exits with 0.
// Its standard output goes to output when given.
testing::AssertionResult RunShell(const std::string& command, std::string* output = nullptr);

// The pointer's root position as another client (xdotool) reads it.
std::optional<RootPoint> PointerSeenByXdotool();

// One Xvfb per test suite, and a fresh X11Desktop on it for every test. DISPLAY
// points at the suite's server during each test, for the command-line clients.
// A suite needing other server options hides SetUpTestSuite and calls
// StartServer with them.
class X11Test : public testing::Test {
public:
    static void SetUpTestSuite() { StartServer({}); }
    static void TearDownTestSuite() { server_.reset(); }

protected:
    static void StartServer(const std::vector<std::string>& extra_arguments);
    static const std::string& DisplayName() { return server_->DisplayName(); }

    void SetUp() override;

    std::unique_ptr<X11Desktop> desktop_;

private:
    static std::unique_ptr<XvfbServer> server_;
    static std::string server_error_;
};

}  // namespace vellumar
