// The factory's rules that hold on every system; each backend's own choice is
// tested beside that backend.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/desktop_factory.h"

namespace vellumar::testing {
namespace {

TEST(DesktopFactory, NamesTheSimulatedDesktopLastAndEveryNameOnce) {
    std::vector<std::string> names = DesktopBackendNames();
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.back(), "simulated");
    // The check of the last name has to come before this sort, which loses the factory's order.
    // Sorting puts equal names side by side, the only duplicates adjacent_find can see.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
}

TEST(DesktopFactory, OpensTheSimulatedDesktopByName) {
    // The capital S shows that case is ignored, while Name() and the explanation still give the
    // lower-case name.
    for (const char* requested : {"simulated", "Simulated"}) {
        const DesktopOpening opening = OpenDesktop(requested);
        ASSERT_NE(opening.desktop, nullptr) << requested;
        EXPECT_EQ(opening.desktop->Name(), "simulated");
        EXPECT_EQ(opening.kind, DesktopKind::Simulated);
        EXPECT_EQ(opening.explanation, "Desktop: simulated (asked for by name).");
    }
}

TEST(DesktopFactory, RefusesAnUnknownNameWithTheKnownOnes) {
    for (const char* requested : {"quartz", "simulated2", " x11", "-"}) {
        const DesktopOpening opening = OpenDesktop(requested);
        EXPECT_EQ(opening.desktop, nullptr) << requested;
        const std::string start =
            "There is no desktop backend named \"" + std::string(requested) + "\"; the known ones are ";
        EXPECT_EQ(opening.explanation.substr(0, start.size()), start);
        for (const std::string& name : DesktopBackendNames()) {
            // The search begins behind the fixed start because that part quotes the request: for
            // "simulated2" it already contains "simulated", which would count as listed even if
            // the list left it out.
            EXPECT_NE(opening.explanation.find(name, start.size()), std::string::npos) << name;
        }
        EXPECT_EQ(opening.explanation.back(), '.');
    }
}

}  // namespace
}  // namespace vellumar::testing
