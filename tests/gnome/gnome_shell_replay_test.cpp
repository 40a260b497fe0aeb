#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/wayland/gnome/gnome_desktop.h"
#include "tests/gnome/eventually.h"
#include "tests/gnome/replay_loop.h"

namespace vellumar::testing {
namespace {

using namespace std::chrono_literals;

// Runs on headless GNOME Shell with the extension, which allows this test
// program: the extension reads the pointer, and the monitor's stream is
// wanted only for its size. No window watches (the Shell starts in its
// overview); what the extension reads is what counts.
class GnomeShellReplay : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why_not;
        desktop_ = GnomeDesktop::Open(why_not);
        ASSERT_NE(desktop_, nullptr) << why_not;
        ASSERT_NE(desktop_->Reader().reader, nullptr) << desktop_->Reader().why_not;
    }

    std::unique_ptr<GnomeDesktop> desktop_;
};

// The major version of the GNOME Shell installed, 0 when it does not say.
int ShellMajorVersion() {
    int major = 0;
    if (FILE* pipe = popen("gnome-shell --version", "r")) {
        if (std::fscanf(pipe, "GNOME Shell %d", &major) != 1) major = 0;
        pclose(pipe);
    }
    return major;
}

// What PipeWire says of the state of the backend's stream (named by its
// media.name), as a second client sees it; one desktop is open.
std::string BackendStreamState() {
    const std::string command =
        "pw-dump 2>/dev/null | python3 -c 'import json, sys\n"
        "for o in json.load(sys.stdin):\n"
        "  i = o.get(\"info\") or {}\n"
        "  p = i.get(\"props\") or {}\n"
        "  if p.get(\"media.name\") == \"Vellumar10 pointer\":\n"
        "    print(i.get(\"state\"))'";
    std::string state;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, pipe) != nullptr) state += line;
        pclose(pipe);
    }
    while (!state.empty() && state.back() == '\n') state.pop_back();
    return state.empty() ? "not found" : state;
}

TEST_F(GnomeShellReplay, TheStreamIsPausedOnceItToldTheSizeAndAReplayStillLandsExactly) {
    EXPECT_EQ(desktop_->PrimaryScreen(), (ScreenSize{1024, 768}));
    // PipeWire calls a stream that takes no frames suspended or idle.
    const auto paused = [] {
        const std::string state = BackendStreamState();
        return state != "running" && state != "not found";
    };
    const std::vector<TracePoint> samples = PathSamples({40, 700}, {980, 30}, 60, {0});
    const ReplayOutcome outcome = PlayAsReplayer(*desktop_, samples, 5ms);
    EXPECT_EQ(outcome.end, ReplayEnd::Completed) << outcome.failure;
    EXPECT_EQ(outcome.played, samples.size());
    EXPECT_TRUE(Eventually([&] { return desktop_->ReadPointer().position == PixelOf(samples.back()); }, 1s));
    // A running stream would have been sent a frame for each motion by now.
    EXPECT_TRUE(paused()) << "the backend's stream is " << BackendStreamState();
}

TEST_F(GnomeShellReplay, TakingTheMouseBackStillStopsTheReplay) {
    std::string why_not;
    const std::unique_ptr<GnomeDesktop> hand = GnomeDesktop::Open(why_not);
    ASSERT_NE(hand, nullptr) << why_not;
    std::thread hand_thread;
    const std::vector<TracePoint> samples = PathSamples({100, 100}, {600, 400}, 100, {0});
    const ReplayOutcome outcome = PlayAsReplayer(*desktop_, samples, 20ms, [&](std::uint32_t played) {
        if (played != 25) return;
        hand_thread = std::thread([&] {
            for (int step = 1; step <= 25; ++step) {
                static_cast<void>(hand->Inject(PointerEvent{Pixel{700 + 3 * step, 600 - 2 * step}}));
                std::this_thread::sleep_for(8ms);
            }
        });
    });
    if (hand_thread.joinable()) hand_thread.join();
    EXPECT_EQ(outcome.end, ReplayEnd::TakenBack) << outcome.failure;
    EXPECT_GE(outcome.played, 25u);
    EXPECT_LT(outcome.played, samples.size());
}

// A monitor turned mid-replay: mutter 43 closes the monitor's stream, and
// with it the session, which the backend still learns of with its stream
// paused, so the replay ends with a sentence. mutter 48 keeps the session
// open and then drops the session's motions, with the stream running or
// paused alike; that is not told yet, so there the case is left out.
TEST_F(GnomeShellReplay, AMonitorTurnedMidReplayEndsItWithASentence) {
    if (ShellMajorVersion() >= 48) GTEST_SKIP() << "mutter 48 keeps the session when its monitor turns";
    std::thread turn;
    const std::vector<TracePoint> samples = PathSamples({100, 100}, {600, 400}, 150, {0});
    const ReplayOutcome outcome = PlayAsReplayer(*desktop_, samples, 20ms, [&](std::uint32_t played) {
        if (played != 20) return;
        turn = std::thread([] {
            const int turned = std::system(
                "serial=$(gdbus call --session --dest org.gnome.Mutter.DisplayConfig "
                "--object-path /org/gnome/Mutter/DisplayConfig "
                "--method org.gnome.Mutter.DisplayConfig.GetCurrentState | sed 's/^(uint32 "
                "\\([0-9]*\\),.*/\\1/') && "
                "gdbus call --session --dest org.gnome.Mutter.DisplayConfig "
                "--object-path /org/gnome/Mutter/DisplayConfig "
                "--method org.gnome.Mutter.DisplayConfig.ApplyMonitorsConfig \"$serial\" 1 "
                "\"[(0, 0, 1.0, 1, true, [('Meta-0', '1024x768@60.000', @a{sv} {})])]\" '@a{sv} {}' "
                ">/dev/null");
            EXPECT_EQ(turned, 0) << "the monitor was not turned";
        });
    });
    if (turn.joinable()) turn.join();
    EXPECT_EQ(outcome.end, ReplayEnd::Failed);
    EXPECT_EQ(outcome.failure,
              "The GNOME remote desktop session was closed, so the pointer can no longer be driven.");
    EXPECT_LT(outcome.played, samples.size());
}

}  // namespace
}  // namespace vellumar::testing
