#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/wayland/gnome/gnome_desktop.h"
#include "tests/support/child_process.h"
#include "tests/gnome/eventually.h"
#include "tests/gnome/scoped_variable.h"

namespace vellumar::testing {
namespace {

using namespace std::chrono_literals;

TEST(GnomeOpen, OpensOnHeadlessMutterWithWhatGnomeGives) {
    std::string why_not;
    const auto desktop = GnomeDesktop::Open(why_not);
    ASSERT_NE(desktop, nullptr) << why_not;
    EXPECT_EQ(desktop->Name(), "GNOME");
    EXPECT_EQ(desktop->Abilities(), (DesktopAbilities{.reads_keys = false,
                                                      .watches_escape = false,
                                                      .stops_when_taken_back = true,
                                                      .drops_release_of_up_button = false}))
        << "it stops a replay taken back, and a replay releases only the buttons it holds";
    EXPECT_EQ(desktop->PrimaryScreen(), (ScreenSize{1024, 768}));
    const PointerReaderOrWhyNot access = desktop->Reader();
    EXPECT_EQ(access.reader, nullptr) << "no extension reads on a bare mutter";
    EXPECT_NE(access.why_not, "");
    for (Key key : {Key::Escape, Key::Shift, Key::Control}) EXPECT_FALSE(desktop->KeyDown(key));
}

TEST(GnomeOpen, TwoProgramsHoldSessionsOfTheirOwn) {
    std::string why_not;
    const auto first = GnomeDesktop::Open(why_not);
    const auto second = GnomeDesktop::Open(why_not);
    ASSERT_NE(first, nullptr) << why_not;
    ASSERT_NE(second, nullptr) << why_not;
    EXPECT_TRUE(first->PlacePointer({10, 20}));
    EXPECT_TRUE(second->PlacePointer({30, 40}));
    // One pointer on the seat: the first session's stream shows it too, with
    // its own next frame.
    EXPECT_TRUE(testing::Eventually([&] { return first->CursorPosition() == Pixel{30, 40}; }, 1s));
}

// One way for opening to fail. With empty_bus set, the address that the started bus prints
// replaces address, so such a case leaves address empty.
struct Refusal {
    const char* name;
    // The session bus address to try; nothing for none at all.
    std::optional<std::string> address;
    // Start a bus of its own with nothing on it and use that.
    bool empty_bus;
    const char* sentence_part;
};

// GoogleTest finds this by argument-dependent lookup and names the case in its messages instead of
// dumping the struct's bytes.
void PrintTo(const Refusal& c, std::ostream* out) { *out << c.name; }

class GnomeOpenRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(GnomeOpenRefusal, SaysWhyInOneSentence) {
    const Refusal& refusal = GetParam();
    // Declared outside the block so that the bus is still running when Open is called further
    // down.
    std::optional<testing::ChildProcess> empty_bus;
    std::optional<std::string> address = refusal.address;
    if (refusal.empty_bus) {
        empty_bus.emplace(
            std::vector<std::string>{"/usr/bin/dbus-daemon", "--session", "--nofork", "--print-address"});
        // The daemon prints its address on standard output; the first line that is not empty is
        // taken, and AwaitLine gives its index into Lines().
        const auto line = empty_bus->AwaitLine([](const std::string& text) { return !text.empty(); }, 10s);
        ASSERT_TRUE(line.has_value()) << "the empty bus did not start";
        address = empty_bus->Lines()[*line];
    }
    const testing::ScopedVariable bus_address("DBUS_SESSION_BUS_ADDRESS", address);
    // Without an address sd-bus looks for $XDG_RUNTIME_DIR/bus, which is not there.
    const testing::ScopedVariable runtime("XDG_RUNTIME_DIR", std::string("/nonexistent"));
    std::string why_not;
    EXPECT_EQ(GnomeDesktop::Open(why_not), nullptr);
    EXPECT_NE(why_not.find(refusal.sentence_part), std::string::npos) << why_not;
    EXPECT_EQ(why_not.back(), '.') << why_not;
    EXPECT_EQ(why_not.find('\n'), std::string::npos) << why_not;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GnomeOpenRefusal,
    ::testing::Values(Refusal{"NoBusAtAll", std::nullopt, false, "No session bus"},
                      Refusal{"BusAddressLeadsNowhere", std::string("unix:path=/nonexistent/bus"), false,
                              "The session bus cannot be reached"},
                      Refusal{"BusWithoutGnome", std::nullopt, true, "Neither the desktop portal"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vellumar::testing
