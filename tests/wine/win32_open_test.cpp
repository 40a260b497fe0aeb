// The factory's choice on Windows.
#include <gtest/gtest.h>

#include "platform/desktop_factory.h"

namespace vellumar::testing {
namespace {

// The explanation is checked word for word, so rewording it in the factory means changing these
// tests too.
TEST(Win32DesktopChoice, WindowsPicksWin32) {
    const DesktopOpening opening = OpenDesktop("");
    ASSERT_NE(opening.desktop, nullptr) << opening.explanation;
    EXPECT_EQ(opening.desktop->Name(), "Win32");
    EXPECT_EQ(opening.kind, DesktopKind::Win32);
    EXPECT_EQ(opening.explanation, "Desktop: Win32 (the program runs on Windows).");
}

// The desktop is the same as in the test above; only the reason in the explanation differs.
TEST(Win32DesktopChoice, AskedForByName) {
    const DesktopOpening opening = OpenDesktop("win32");
    ASSERT_NE(opening.desktop, nullptr) << opening.explanation;
    EXPECT_EQ(opening.desktop->Name(), "Win32");
    EXPECT_EQ(opening.explanation, "Desktop: Win32 (asked for by name).");
}

// A refused name gives a null desktop, not a fallback to another backend, and the explanation
// carries the error.
TEST(Win32DesktopChoice, AnUnknownNameListsTheKnownOnes) {
    const DesktopOpening opening = OpenDesktop("x11");
    EXPECT_EQ(opening.desktop, nullptr);
    EXPECT_EQ(opening.explanation,
              "There is no desktop backend named \"x11\"; the known ones are win32 and simulated.");
}

}  // namespace
}  // namespace vellumar::testing
