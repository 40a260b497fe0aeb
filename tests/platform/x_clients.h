#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace vellumar::testing {

// Root-window pixel, as X clients see it.
struct RootPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const RootPoint&, const RootPoint&) = default;
};

inline void PrintTo(const RootPoint& p, std::ostream* os) { *os << p.x << "," << p.y; }

// Runs a shell command against the current DISPLAY; fails unless it exits with 0.
// Its standard output goes to output when given.
::testing::AssertionResult RunShell(const std::string& command, std::string* output = nullptr);

// The pointer's root position as another client (xdotool) reads it.
std::optional<RootPoint> PointerSeenByXdotool();

}  // namespace vellumar::testing
