// When the automatic choice tries the KDE desktop: on a Wayland connection of
// a session whose XDG_CURRENT_DESKTOP names KDE. Each backend tried says why
// it did not open, so the refusals show which ones were tried; no compositor
// answers here.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/desktop_factory.h"
#include "tests/gnome/scoped_variable.h"

namespace vellumar {
namespace {

using testing::ScopedVariable;

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

struct ChoiceCase {
    std::optional<std::string> wayland_display;
    std::optional<std::string> session_type;
    std::optional<std::string> current_desktop;
    bool tries_kde;
};

TEST(KdeChoice, TriedOnAWaylandConnectionOfAKdeSession) {
    const std::string connect = "Cannot connect to the Wayland compositor";
    const std::string no_display = "No Wayland session: WAYLAND_DISPLAY is not set.";
    const std::vector<ChoiceCase> cases{
        {"vellumar-none", std::nullopt, "KDE", true},
        {"vellumar-none", "wayland", "X-Generic:kde", true},
        {"vellumar-none", std::nullopt, "KDEX", false},
        {"vellumar-none", std::nullopt, std::nullopt, false},
        // Fake input is a Wayland protocol: a session without a connection
        // to name leaves KDE out.
        {std::nullopt, "wayland", "KDE", false},
    };
    ScopedVariable no_x("DISPLAY", std::nullopt);
    ScopedVariable runtime("XDG_RUNTIME_DIR", ::testing::TempDir());
    for (const ChoiceCase& c : cases) {
        ScopedVariable display("WAYLAND_DISPLAY", c.wayland_display);
        ScopedVariable type("XDG_SESSION_TYPE", c.session_type);
        ScopedVariable desktop("XDG_CURRENT_DESKTOP", c.current_desktop);
        const DesktopOpening opening = OpenDesktop("");
        const std::string trace = "WAYLAND_DISPLAY=" + c.wayland_display.value_or("(unset)") +
                                  " XDG_CURRENT_DESKTOP=" + c.current_desktop.value_or("(unset)");
        EXPECT_EQ(opening.desktop, nullptr) << trace;
        // The wlroots backend is tried on every Wayland session; KDE before it.
        const std::string refusal = c.wayland_display ? connect : no_display;
        EXPECT_EQ(Count(opening.explanation, refusal), c.tries_kde ? 2u : 1u)
            << trace << ": " << opening.explanation;
    }
}

TEST(KdeChoice, AskedForByNameItSaysWhatIsMissing) {
    ScopedVariable display("WAYLAND_DISPLAY", std::nullopt);
    const DesktopOpening opening = OpenDesktop("KDE");
    EXPECT_EQ(opening.desktop, nullptr);
    EXPECT_EQ(opening.explanation, "No Wayland session: WAYLAND_DISPLAY is not set.");
}

}  // namespace
}  // namespace vellumar
