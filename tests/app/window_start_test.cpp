/*
 * Checks, without creating a window, how the window program reads its arguments and which Qt
 * platform it asks for. Both are table tests: a row holds the inputs and the expected results,
 * GetParam hands it to the one test body, and the row's name becomes part of the test's name. The
 * rows share no changing state, so a new rule can be covered by adding a row. The help text is
 * searched for its key phrases instead.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/qt_platform_choice.h"
#include "app/window_options.h"
#include "cli/help_texts.h"

namespace vellumar::testing {
namespace {

// All four expected fields are compared for each row, so a refused command line must also leave
// the desktop and the answer empty and verbose off.
struct OptionsCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string desktop;
    bool verbose;
    std::string answer;
    std::string error;
};

// GoogleTest finds this overload through the type's namespace and prints the name instead of the
// bytes of the struct.
void PrintTo(const OptionsCase& c, std::ostream* out) { *out << c.name; }

class WindowOptionsTest : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(WindowOptionsTest, TakesOnlyItsOwnOptions) {
    const OptionsCase& c = GetParam();
    const WindowOptions options = ParseWindowOptions(c.arguments);
    EXPECT_EQ(options.desktop, c.desktop);
    EXPECT_EQ(options.verbose, c.verbose);
    EXPECT_EQ(options.answer, c.answer);
    EXPECT_EQ(options.error, c.error);
}

// An error later in the line wins over help: "--help" followed by "--bogus" expects the error and
// an empty answer. A missing and an empty desktop name give the same message, and Qt's own
// "-platform" is refused like any unknown option.
INSTANTIATE_TEST_SUITE_P(
    Arguments, WindowOptionsTest,
    ::testing::Values(
        OptionsCase{"None", {}, "", false, "", ""},
        OptionsCase{"DesktopAndVerbose", {"--desktop", "x11", "--verbose"}, "x11", true, "", ""},
        OptionsCase{"DesktopWithEquals", {"--desktop=simulated"}, "simulated", false, "", ""},
        OptionsCase{"Help", {"--help"}, "", false, cli::WindowHelp(), ""},
        OptionsCase{"ShortHelp", {"-h"}, "", false, cli::WindowHelp(), ""},
        OptionsCase{"Version", {"--version"}, "", false, cli::WindowVersionText(), ""},
        OptionsCase{"UnknownOption", {"--bogus"}, "", false, "", "unknown option \"--bogus\""},
        OptionsCase{"QtOption", {"-platform", "xcb"}, "", false, "", "unknown option \"-platform\""},
        OptionsCase{"HelpThenUnknown", {"--help", "--bogus"}, "", false, "", "unknown option \"--bogus\""},
        OptionsCase{"DesktopWithoutName", {"--desktop"}, "", false, "", "--desktop needs a name"},
        OptionsCase{"EmptyDesktop", {"--desktop="}, "", false, "", "--desktop needs a name"},
        OptionsCase{"AName",
                    {"run1"},
                    "",
                    false,
                    "",
                    "the window takes no NAME or other argument, but \"run1\" was given"}),
    [](const ::testing::TestParamInfo<OptionsCase>& info) { return std::string(info.param.name); });

TEST(WindowHelpTest, NamesTheProgramItsOptionsAndExitStatuses) {
    const std::string help = cli::WindowHelp();
    for (const char* part : {"Usage: vellumar10 [--desktop NAME] [--verbose]", "--help", "--version",
                             "simulated", "Exit status: 0", "2 wrong command line"}) {
        EXPECT_NE(help.find(part), std::string::npos) << part << " is not in:\n" << help;
    }
    // A search with rfind from position 0 can match only at the start, so the result 0 means that
    // the text begins with the program's name and a space.
    EXPECT_EQ(cli::WindowVersionText().rfind("vellumar10 ", 0), 0U) << cli::WindowVersionText();
}

// In the rows a note comes with a chosen platform and a refusal with an empty one. An empty
// platform without a refusal is expected when the person has already named a platform.
struct PlatformCase {
    const char* name;
    DisplayEnvironment environment;
    DesktopHome home;
    std::string platform;
    // Words the note and the refusal must hold; empty when there must be none.
    std::string note;
    std::string refusal;
};

void PrintTo(const PlatformCase& c, std::ostream* out) { *out << c.name; }

class QtPlatformChoiceTest : public ::testing::TestWithParam<PlatformCase> {};

TEST_P(QtPlatformChoiceTest, AsksQtOnlyForWhatItCanLoadAndReach) {
    const PlatformCase& c = GetParam();
    const QtPlatformChoice choice = ChooseQtPlatform(c.environment, c.home);
    EXPECT_EQ(choice.platform, c.platform);
    // Searching for an empty string succeeds in any text, so the empty expectation needs its own
    // branch to prove that there is no note.
    if (c.note.empty()) {
        EXPECT_EQ(choice.note, "");
    } else {
        EXPECT_NE(choice.note.find(c.note), std::string::npos) << choice.note;
    }
    if (c.refusal.empty()) {
        EXPECT_EQ(choice.refusal, "");
    } else {
        EXPECT_NE(choice.refusal.find(c.refusal), std::string::npos) << choice.refusal;
        // Not even a closing newline is allowed in the refusal.
        EXPECT_EQ(choice.refusal.find('\n'), std::string::npos) << "one line";
    }
}

// x_display, wayland_display, requested, wayland_plugin
constexpr DisplayEnvironment kXOnly{true, false, "", false};
constexpr DisplayEnvironment kWaylandWithPlugin{false, true, "", true};
constexpr DisplayEnvironment kWaylandAndXWithPlugin{true, true, "", true};
constexpr DisplayEnvironment kWaylandAndXWithoutPlugin{true, true, "", false};
constexpr DisplayEnvironment kWaylandWithoutPlugin{false, true, "", false};
// The plugin is present here, so a refusal can only come from the two missing displays.
constexpr DisplayEnvironment kNothing{false, false, "", true};

// For DesktopHome::Wayland the plugin decides. With it and both displays the answer is
// "wayland;xcb", a list that Qt tries in order; without it the answer is "xcb" and a note naming
// qt6-wayland; without it and without X there is a refusal. The same two displays with
// DesktopHome::XDisplay stay on "xcb". A requested "wayland" is refused when its plugin is
// missing, but the requested list "wayland;xcb" is left alone.
INSTANTIATE_TEST_SUITE_P(
    Sessions, QtPlatformChoiceTest,
    ::testing::Values(
        PlatformCase{"X11OnX", kXOnly, DesktopHome::XDisplay, "xcb", "", ""},
        PlatformCase{"XWaylandStaysOnX", kWaylandAndXWithPlugin, DesktopHome::XDisplay, "xcb", "", ""},
        PlatformCase{"WaylandNative", kWaylandWithPlugin, DesktopHome::Wayland, "wayland", "", ""},
        PlatformCase{"WaylandWithXBehind", kWaylandAndXWithPlugin, DesktopHome::Wayland, "wayland;xcb", "",
                     ""},
        PlatformCase{"NoPluginFallsBackToXWayland", kWaylandAndXWithoutPlugin, DesktopHome::Wayland, "xcb",
                     "qt6-wayland", ""},
        PlatformCase{"NoPluginNoX", kWaylandWithoutPlugin, DesktopHome::Wayland, "", "", "qt6-wayland"},
        PlatformCase{"SimulatedOnX", kXOnly, DesktopHome::Anywhere, "xcb", "", ""},
        PlatformCase{"SimulatedOnWayland", kWaylandWithPlugin, DesktopHome::Anywhere, "wayland", "", ""},
        PlatformCase{"SimulatedWithoutPlugin", kWaylandAndXWithoutPlugin, DesktopHome::Anywhere, "xcb",
                     "qt6-wayland", ""},
        PlatformCase{"SimulatedWithoutDisplay", kNothing, DesktopHome::Anywhere, "", "",
                     "neither DISPLAY nor WAYLAND_DISPLAY is set"},
        PlatformCase{
            "PersonAsksForOffscreen", {false, false, "offscreen", false}, DesktopHome::Anywhere, "", "", ""},
        PlatformCase{"PersonAsksForMissingWayland",
                     {true, true, "wayland", false},
                     DesktopHome::Wayland,
                     "",
                     "",
                     "qt6-wayland"},
        PlatformCase{
            "PersonAsksForAList", {true, true, "wayland;xcb", false}, DesktopHome::Wayland, "", "", ""}),
    [](const ::testing::TestParamInfo<PlatformCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vellumar::testing
