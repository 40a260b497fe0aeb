/*
 * Drives sway through swaymsg and the pointer through the wlroots backend, and checks both against
 * what a watcher process reports. SetUp waits for the first output to appear, and OpenDesktop
 * waits for the seat's pointer, so a test moves the pointer only after both. The checks wait for
 * event lines from the watcher, so a move counts once the watcher has shown it, not when the
 * backend reports success. When a test has failed, TearDown prints the watcher's history.
 */
#include "tests/wayland/wlroots_fixture.h"

#include <cstdlib>

#include "platform/wayland/wlroots/open_wlroots_desktop.h"

namespace vellumar::testing {

namespace {

// A failed ASSERT returns from this function alone, so the calling test runs on after a command
// that did not work.
void RunSwaymsg(const char* socket_variable, const std::vector<std::string>& command) {
    const char* socket = std::getenv(socket_variable);
    ASSERT_TRUE(socket != nullptr && *socket != '\0')
        << socket_variable << " is not set: run under with-sway.sh";
    // The -- ends swaymsg's own options, so a command word that starts with a dash is passed on as
    // part of the command.
    std::vector<std::string> argv{"swaymsg", "-s", socket, "--"};
    argv.insert(argv.end(), command.begin(), command.end());
    ChildProcess swaymsg(argv);
    std::string line;
    std::string reply;
    while (swaymsg.ReadLine(line, std::chrono::seconds(5))) {
        reply += line;
    }
    ASSERT_EQ(swaymsg.Wait(std::chrono::seconds(5)), 0) << "swaymsg failed: " << reply;
    // The reply carries its own result for a command, so it is searched in addition to the exit
    // status.
    ASSERT_EQ(reply.find("\"success\": false"), std::string::npos) << reply;
}

}  // namespace

void WlrootsFixture::SetUp() {
    const char* first = std::getenv("VELLUMAR_SWAY_OUTPUT");
    ASSERT_NE(first, nullptr) << "VELLUMAR_SWAY_OUTPUT is not set: run under with-sway.sh";
    first_output_ = first;
    ExpectOutput(first_output_, 0, 0, 1024, 768);
}

void WlrootsFixture::TearDown() {
    if (HasFailure()) {
        watcher_.TakeFor(std::chrono::milliseconds(200));
        std::string seen;
        for (const WatchedEvent& event : watcher_.History()) {
            seen += "  " + event.line + "\n";
        }
        ADD_FAILURE() << "the watcher saw:\n" << seen;
    }
}

// ASSERT cannot be used in a function that returns a value, so a failed open is recorded and null
// is still returned to the caller.
std::unique_ptr<Desktop> WlrootsFixture::OpenDesktop() {
    std::string why_not;
    std::unique_ptr<Desktop> desktop = OpenWlrootsDesktop(why_not);
    EXPECT_NE(desktop, nullptr) << why_not;
    EXPECT_TRUE(watcher_.WaitFor([](const WatchedEvent& e) { return e.line == "pointer on"; }))
        << "the seat got no pointer";
    return desktop;
}

// On a timeout this records the failure and returns a default event, whose fields then say nothing
// about the output.
WatchedEvent WlrootsFixture::AwaitOutput(const std::string& name) {
    const std::optional<WatchedEvent> shown =
        watcher_.WaitFor([&](const WatchedEvent& e) { return e.kind == "output" && e.name == name; });
    EXPECT_TRUE(shown.has_value()) << "the watcher did not show output " << name;
    return shown.value_or(WatchedEvent{});
}

void WlrootsFixture::ExpectOutput(const std::string& name, std::int32_t x, std::int32_t y, std::int32_t width,
                                  std::int32_t height) {
    const std::string wanted = "output " + name + " " + std::to_string(x) + " " + std::to_string(y) + " " +
                               std::to_string(width) + " " + std::to_string(height);
    EXPECT_TRUE(watcher_.WaitFor([&](const WatchedEvent& e) { return e.line == wanted; }))
        << "the watcher did not show " << wanted;
}

void WlrootsFixture::ExpectMoveLandsAt(Desktop& desktop, Pixel target, std::int32_t x, std::int32_t y,
                                       bool placing) {
    const auto move = [&](Pixel pixel) {
        if (placing) {
            EXPECT_TRUE(desktop.PlacePointer(pixel));
        } else {
            const InjectionResult result = desktop.Inject(PointerEvent{.move_to = pixel});
            EXPECT_TRUE(result.ok()) << result.failure;
        }
    };
    // A target equal to away_, (101, 103) unless a test changes it, gets no first move, so the
    // pointer must already be elsewhere.
    if (away_ != target) {
        // Waited for by position: a pointer the watcher has just taken may
        // first enter at wherever the compositor had it.
        move(away_);
        ASSERT_TRUE(watcher_.WaitFor([&](const WatchedEvent& e) {
            return e.IsPositionAt(away_layout_.x, away_layout_.y);
        })) << "the pointer did not reach "
            << away_layout_.x << "," << away_layout_.y;
    }
    move(target);
    // Accepts any position, so a wrong landing is reported with the place it reached instead of as
    // a timeout.
    const std::optional<WatchedEvent> seen =
        watcher_.WaitFor([](const WatchedEvent& e) { return e.IsPosition(); });
    ASSERT_TRUE(seen.has_value()) << "no pointer motion seen for " << target.x << "," << target.y;
    EXPECT_TRUE(seen->IsPositionAt(x, y))
        << "for " << target.x << "," << target.y << " expected " << x << "," << y << ", saw: " << seen->line;
}

void WlrootsFixture::ExpectMoveLandsOn(Desktop& desktop, Pixel target, std::int32_t x, std::int32_t y,
                                       const std::string& output) {
    // A fatal failure in there does not stop this function, so the output is compared as well.
    ExpectMoveLandsAt(desktop, target, x, y);
    EXPECT_EQ(watcher_.PointerOutput(), output) << "for " << target.x << "," << target.y;
}

void WlrootsFixture::Sway(const std::vector<std::string>& command) { RunSwaymsg("SWAYSOCK", command); }

void WlrootsFixture::ParentSway(const std::vector<std::string>& command) {
    RunSwaymsg("VELLUMAR_PARENT_SWAYSOCK", command);
}

}  // namespace vellumar::testing
