#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/x11/x11_desktop.h"
#include "tests/platform/xvfb_server.h"

namespace vellumar {
namespace {

// A display number with neither a socket nor a lock file, so no server can
// answer on it.
std::string UnusedDisplayName() {
    for (int number = 1000;; ++number) {
        const std::string n = std::to_string(number);
        if (!std::filesystem::exists("/tmp/.X11-unix/X" + n) &&
            !std::filesystem::exists("/tmp/.X" + n + "-lock")) {
            return ":" + n;
        }
    }
}

// Sets or clears DISPLAY for one test and puts back what was there.
class ScopedDisplayVariable {
public:
    explicit ScopedDisplayVariable(const std::optional<std::string>& value) {
        if (const char* old = std::getenv("DISPLAY")) {
            old_ = old;
        }
        Set(value);
    }
    ~ScopedDisplayVariable() { Set(old_); }
    ScopedDisplayVariable(const ScopedDisplayVariable&) = delete;
    ScopedDisplayVariable& operator=(const ScopedDisplayVariable&) = delete;

private:
    static void Set(const std::optional<std::string>& value) {
        if (value) {
            setenv("DISPLAY", value->c_str(), 1);
        } else {
            unsetenv("DISPLAY");
        }
    }
    std::optional<std::string> old_;
};

std::string CannotOpenText(const std::string& name) {
    return "cannot open X display \"" + name + "\" (is DISPLAY set and the X server running?)";
}

TEST(X11DesktopOpen, NamesADisplayNoServerAnswersOn) {
    const std::string name = UnusedDisplayName();
    std::string why_not;
    EXPECT_EQ(X11Desktop::Open(name.c_str(), why_not), nullptr);
    EXPECT_EQ(why_not, CannotOpenText(name));
}

TEST(X11DesktopOpen, NamesTheDisplayFromTheEnvironment) {
    const std::string name = UnusedDisplayName();
    const ScopedDisplayVariable display(name);
    std::string why_not;
    EXPECT_EQ(X11Desktop::Open(nullptr, why_not), nullptr);
    EXPECT_EQ(why_not, CannotOpenText(name));
}

TEST(X11DesktopOpen, SaysWhenDisplayIsNotSet) {
    const ScopedDisplayVariable display(std::nullopt);
    std::string why_not;
    EXPECT_EQ(X11Desktop::Open(nullptr, why_not), nullptr);
    EXPECT_EQ(why_not, "cannot open X display (DISPLAY is not set)");
}

TEST(X11DesktopOpen, RefusesAServerWithoutXtest) {
    XvfbServer server({"-extension", "XTEST"});
    std::string why_not;
    EXPECT_EQ(X11Desktop::Open(server.DisplayName().c_str(), why_not), nullptr);
    EXPECT_EQ(why_not, "the X server has no XTEST extension, which is needed to replay");
}

TEST(X11DesktopOpen, OpensAServerWithXtest) {
    XvfbServer server;
    std::string why_not = "untouched";
    EXPECT_NE(X11Desktop::Open(server.DisplayName().c_str(), why_not), nullptr);
    EXPECT_EQ(why_not, "untouched");
}

}  // namespace
}  // namespace vellumar
