// Opening the X11 backend, directly and through the factory's choice.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop_factory.h"
#include "platform/x11/x11_desktop.h"
#include "tests/platform/xvfb_server.h"

namespace vellumar::testing {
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

// Sets or clears an environment variable for one test and puts back what was
// there.
class ScopedVariable {
public:
    ScopedVariable(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
        if (const char* old = std::getenv(name_.c_str())) {
            old_ = old;
        }
        Set(value);
    }
    ~ScopedVariable() { Set(old_); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    void Set(const std::optional<std::string>& value) const {
        if (value) {
            setenv(name_.c_str(), value->c_str(), 1);
        } else {
            unsetenv(name_.c_str());
        }
    }
    std::string name_;
    std::optional<std::string> old_;
};

std::string CannotConnectText(const std::string& name) {
    return "No X display: cannot connect to \"" + name + "\" (is the X server running and DISPLAY right?).";
}

TEST(X11DesktopOpen, NamesADisplayNoServerAnswersOn) {
    const std::string name = UnusedDisplayName();
    std::string why_not;
    EXPECT_EQ(X11Desktop::Open(name.c_str(), why_not), nullptr);
    EXPECT_EQ(why_not, CannotConnectText(name));
}

TEST(X11DesktopOpen, NamesTheDisplayFromTheEnvironment) {
    const std::string name = UnusedDisplayName();
    const ScopedVariable display("DISPLAY", name);
    std::string why_not;
    EXPECT_EQ(X11Desktop::Open(nullptr, why_not), nullptr);
    EXPECT_EQ(why_not, CannotConnectText(name));
}

TEST(X11DesktopOpen, SaysWhenDisplayIsNotSet) {
    const ScopedVariable display("DISPLAY", std::nullopt);
    std::string why_not;
    EXPECT_EQ(X11Desktop::Open(nullptr, why_not), nullptr);
    EXPECT_EQ(why_not, "No X display: DISPLAY is not set.");
}

TEST(X11DesktopOpen, RefusesAServerWithoutXtest) {
    XvfbServer server({"-extension", "XTEST"});
    std::string why_not;
    EXPECT_EQ(X11Desktop::Open(server.DisplayName().c_str(), why_not), nullptr);
    EXPECT_EQ(why_not, "The X server on \"" + server.DisplayName() +
                           "\" has no XTEST extension, which replaying needs.");
}

TEST(X11DesktopOpen, OpensAServerWithXtest) {
    XvfbServer server;
    std::string why_not = "untouched";
    EXPECT_NE(X11Desktop::Open(server.DisplayName().c_str(), why_not), nullptr);
    EXPECT_EQ(why_not, "untouched");
}

TEST(X11DesktopChoice, TheSessionsDisplayPicksX11) {
    XvfbServer server;
    const ScopedVariable display("DISPLAY", server.DisplayName());
    const ScopedVariable wayland_display("WAYLAND_DISPLAY", std::nullopt);
    const ScopedVariable session_type("XDG_SESSION_TYPE", std::nullopt);
    const DesktopOpening opening = OpenDesktop("");
    ASSERT_NE(opening.desktop, nullptr) << opening.explanation;
    EXPECT_EQ(opening.desktop->Name(), "X11");
    EXPECT_EQ(opening.kind, DesktopKind::X11);
    EXPECT_EQ(opening.explanation, "Desktop: X11 on display " + server.DisplayName() + " (DISPLAY is set).");
}

TEST(X11DesktopChoice, AskedForByName) {
    XvfbServer server;
    const ScopedVariable display("DISPLAY", server.DisplayName());
    const DesktopOpening opening = OpenDesktop("x11");
    ASSERT_NE(opening.desktop, nullptr) << opening.explanation;
    EXPECT_EQ(opening.desktop->Name(), "X11");
    EXPECT_EQ(opening.explanation,
              "Desktop: X11 on display " + server.DisplayName() + " (asked for by name).");
}

// The simulated desktop is never what a failed choice falls back on.
TEST(X11DesktopChoice, WithoutADisplayNothingOpens) {
    const ScopedVariable display("DISPLAY", std::nullopt);
    const ScopedVariable wayland_display("WAYLAND_DISPLAY", std::nullopt);
    const ScopedVariable session_type("XDG_SESSION_TYPE", std::nullopt);
    const DesktopOpening asked = OpenDesktop("x11");
    EXPECT_EQ(asked.desktop, nullptr);
    EXPECT_EQ(asked.explanation, "No X display: DISPLAY is not set.");
    // The automatic choice tries every backend of the build and gives each
    // one's reason.
    const DesktopOpening automatic = OpenDesktop("");
    EXPECT_EQ(automatic.desktop, nullptr);
    EXPECT_NE(automatic.explanation.find("No X display: DISPLAY is not set."), std::string::npos)
        << automatic.explanation;
}

TEST(X11DesktopChoice, AServerWithoutXtestIsRefused) {
    XvfbServer server({"-extension", "XTEST"});
    const ScopedVariable display("DISPLAY", server.DisplayName());
    const DesktopOpening opening = OpenDesktop("");
    EXPECT_EQ(opening.desktop, nullptr);
    EXPECT_EQ(opening.explanation, "The X server on \"" + server.DisplayName() +
                                       "\" has no XTEST extension, which replaying needs.");
}

bool BuildHasAWaylandBackend() {
    const std::vector<std::string> names = DesktopBackendNames();
    return std::any_of(names.begin(), names.end(), [](const std::string& name) {
        return name == "wlroots" || name == "gnome" || name == "kde";
    });
}

// XWayland's replay reaches only X11 windows, so on a Wayland session whose own
// desktop refuses, the automatic choice refuses with that desktop's reason
// instead of replaying where a Wayland application sees nothing. Where the
// build has no Wayland backend, XWayland is all there is: chosen by itself it
// offers neither recording nor Esc. Asked for by name it is the whole X11
// desktop either way.
TEST(X11DesktopChoice, OnAWaylandSessionXWaylandIsUsedByItselfOnlyWithoutAWaylandBackend) {
    XvfbServer server;
    const ScopedVariable display("DISPLAY", server.DisplayName());
    const ScopedVariable wayland_display("WAYLAND_DISPLAY", "vellumar-no-such-compositor");
    for (const char* session : {"", "KDE", "sway"}) {
        SCOPED_TRACE(std::string("XDG_CURRENT_DESKTOP=") + session);
        const ScopedVariable current_desktop("XDG_CURRENT_DESKTOP", session);
        const DesktopOpening automatic = OpenDesktop("");
        EXPECT_NE(automatic.explanation.find("--desktop x11"), std::string::npos) << automatic.explanation;
        if (BuildHasAWaylandBackend()) {
            EXPECT_EQ(automatic.desktop, nullptr) << automatic.explanation;
            EXPECT_NE(automatic.explanation.find("No Wayland "), std::string::npos)
                << "the native refusal is not given: " << automatic.explanation;
            EXPECT_NE(automatic.explanation.find("The X display " + server.DisplayName() + " is XWayland's"),
                      std::string::npos)
                << automatic.explanation;
            continue;
        }
        ASSERT_NE(automatic.desktop, nullptr) << automatic.explanation;
        EXPECT_EQ(automatic.desktop->Name(), "X11 (XWayland)");
        // Still the X11 backend, so the window goes on the X display with it.
        EXPECT_EQ(automatic.kind, DesktopKind::X11);
        EXPECT_EQ(automatic.desktop->Abilities(),
                  (DesktopAbilities{.reads_keys = false, .watches_escape = false}));
        const PointerReaderOrWhyNot access = automatic.desktop->Reader();
        EXPECT_EQ(access.reader, nullptr);
        EXPECT_NE(access.why_not.find("--desktop x11"), std::string::npos)
            << "a refused Start does not say what to do next";
        EXPECT_TRUE(automatic.desktop->PlacePointer({10, 20})) << "it still drives the pointer";
    }

    const DesktopOpening asked = OpenDesktop("x11");
    ASSERT_NE(asked.desktop, nullptr) << asked.explanation;
    EXPECT_EQ(asked.kind, DesktopKind::X11);
    EXPECT_EQ(asked.desktop->Abilities(), (DesktopAbilities{.reads_keys = true, .watches_escape = true}));
    ASSERT_TRUE(asked.desktop->PlacePointer({10, 20}));
    ASSERT_NE(asked.desktop->Reader().reader, nullptr);
    EXPECT_EQ(asked.desktop->Reader().reader->ReadPointer().position, (Pixel{10, 20}));
}

// The list names what this build has: the Wayland backends where their
// libraries were found, then x11, then simulated.
TEST(X11DesktopChoice, AnUnknownNameListsTheKnownOnes) {
    const DesktopOpening opening = OpenDesktop("quartz");
    EXPECT_EQ(opening.desktop, nullptr);
    const std::string start = "There is no desktop backend named \"quartz\"; the known ones are ";
    EXPECT_EQ(opening.explanation.rfind(start, 0), 0U) << opening.explanation;
    EXPECT_NE(opening.explanation.find("x11"), std::string::npos) << opening.explanation;
    EXPECT_TRUE(opening.explanation.ends_with(" and simulated.")) << opening.explanation;
}

}  // namespace
}  // namespace vellumar::testing
