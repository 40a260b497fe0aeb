#include "platform/wayland/gnome/take_back_watch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace vellumar::gnome {
namespace {

using namespace std::chrono_literals;

struct Step {
    enum class Kind { Inject, See, Forget };
    Kind kind;
    // Milliseconds from the start of the case.
    int at;
    // The target injected, or the position seen (nothing: no position).
    std::optional<Pixel> pixel;
};

Step Inject(int at, Pixel target) { return Step{Step::Kind::Inject, at, target}; }
Step See(int at, std::optional<Pixel> position) { return Step{Step::Kind::See, at, position}; }
Step Forget(int at) { return Step{Step::Kind::Forget, at, std::nullopt}; }

struct WatchCase {
    const char* name;
    std::vector<Step> steps;
    bool taken_back;
};

// Timing of the watch: memory 500 ms, settle 100 ms, tolerance 1 pixel, on a
// 1024x768 monitor.
class TakeBackWatchCases : public ::testing::TestWithParam<WatchCase> {};

TEST_P(TakeBackWatchCases, JudgesTheReports) {
    TakeBackWatch watch(TakeBackWatch::Timing{500ms, 100ms, 1});
    watch.SetMonitor(ScreenSize{1024, 768});
    const TakeBackWatch::TimePoint start{};
    for (const Step& step : GetParam().steps) {
        const TakeBackWatch::TimePoint now = start + std::chrono::milliseconds(step.at);
        switch (step.kind) {
            case Step::Kind::Inject:
                watch.Injected(*step.pixel, now);
                break;
            case Step::Kind::See:
                watch.Seen(step.pixel, now);
                break;
            case Step::Kind::Forget:
                watch.Forget();
                break;
        }
    }
    EXPECT_EQ(watch.TakenBack(), GetParam().taken_back);
}

// A replay at 20 ms from 0 ms: (100,100), (110,100), ... one step a tick.
std::vector<Step> Run(int from, int ticks) {
    std::vector<Step> steps;
    for (int tick = 0; tick < ticks; ++tick) steps.push_back(Inject(from + tick * 20, Pixel{100 + tick * 10, 100}));
    return steps;
}

std::vector<Step> With(std::vector<Step> steps, const std::vector<Step>& more) {
    steps.insert(steps.end(), more.begin(), more.end());
    return steps;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TakeBackWatchCases,
    ::testing::Values(
        WatchCase{"TheLastTargetSeen", With(Run(0, 10), {See(190, Pixel{190, 100})}), false},
        WatchCase{"AnEarlierTargetSeenLate", With(Run(0, 10), {See(190, Pixel{110, 100})}), false},
        WatchCase{"ElsewhereSeen", With(Run(0, 10), {See(190, Pixel{500, 500})}), true},
        WatchCase{"ElsewhereSeenBeforeTheRunSettled", With(Run(0, 10), {See(90, Pixel{500, 500})}), false},
        WatchCase{"ElsewhereSeenWithoutARun", {See(190, Pixel{500, 500})}, false},
        WatchCase{"ElsewhereSeenAfterTheRunWentQuiet", With(Run(0, 10), {See(800, Pixel{500, 500})}), false},
        WatchCase{"ATargetLeftLongAgoSeen", With(Run(0, 40), {See(790, Pixel{110, 100})}), true},
        WatchCase{"NoPositionSeen", With(Run(0, 10), {See(190, std::nullopt)}), false},
        WatchCase{"WithinTolerance", With(Run(0, 10), {See(190, Pixel{191, 99})}), false},
        WatchCase{"BeyondTolerance", With(Run(0, 10), {See(190, Pixel{192, 100})}), true},
        WatchCase{"AnOffMonitorTargetOnItsEdge",
                  With(Run(0, 10), {Inject(200, Pixel{-10, 50}), See(210, Pixel{0, 50})}), false},
        WatchCase{"AnOffMonitorTargetOnAnotherEdgePixel",
                  With(Run(0, 10), {Inject(200, Pixel{-10, 50}), See(210, Pixel{0, 60})}), true},
        WatchCase{"ABeyondTheCornerTargetInTheCorner",
                  With(Run(0, 10), {Inject(200, Pixel{2000, 900}), See(210, Pixel{1023, 767})}), false},
        WatchCase{"ForgottenAfterTheStop",
                  With(Run(0, 10), {See(190, Pixel{500, 500}), Forget(195), See(199, Pixel{600, 600})}), false},
        WatchCase{"ANewRunAfterAPauseStartsClean",
                  With(With(Run(0, 10), {See(190, Pixel{500, 500})}), Run(1000, 10)), false},
        WatchCase{"TakenBackLaterInALongRun", With(Run(0, 100), {See(1500, Pixel{700, 80})}), true}),
    [](const ::testing::TestParamInfo<WatchCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vellumar::gnome
