/*
 * Checks when reports of the pointer's position count as the person taking it back from a running
 * replay. Each case is a script of injected targets, seen positions and resets, which one
 * parameterised test feeds to a fresh watch before comparing its final verdict. Times are computed
 * from the script and handed to the watch, so nothing sleeps and a case of several seconds runs at
 * once. Small helpers build the scripts from runs of evenly spaced targets.
 */
#include "platform/wayland/gnome/take_back_watch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace vellumar::testing {

using namespace vellumar::gnome;
namespace {

using namespace std::chrono_literals;

// One call on the watch. An Inject step must carry a pixel, as the test dereferences it; a See
// step may go without one, and Forget uses neither the pixel nor the time.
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

void PrintTo(const WatchCase& c, std::ostream* out) { *out << c.name; }

// A pause of 500 ms ends a run; 1 pixel of tolerance; a 1024x768 monitor.
class TakeBackWatchCases : public ::testing::TestWithParam<WatchCase> {};

TEST_P(TakeBackWatchCases, JudgesTheReports) {
    TakeBackWatch watch(TakeBackWatch::Limits{500ms, 1, 4096});
    watch.SetMonitor(ScreenSize{1024, 768});
    const TakeBackWatch::TimePoint start{};
    for (const Step& step : GetParam().steps) {
        const TakeBackWatch::TimePoint now = start + std::chrono::milliseconds(step.at);
        switch (step.kind) {
            case Step::Kind::Inject: watch.Injected(*step.pixel, now); break;
            case Step::Kind::See: watch.Seen(step.pixel, now); break;
            case Step::Kind::Forget: watch.Forget(); break;
        }
    }
    // Only the verdict after the last step is compared, so a case that needs an earlier one has to
    // end there.
    EXPECT_EQ(watch.TakenBack(), GetParam().taken_back);
}

// A replay at 20 ms a tick from a time on: tick t goes to Target(t).
Pixel Target(int tick) { return Pixel{100 + tick * 10, 100}; }

// from is the time of tick 0, even when the run starts at a later tick. Run(0, 6, 4) therefore
// injects from 120 ms at x = 160 to 180 ms at x = 190, and continues Run(0, 0, 6) without a gap.
std::vector<Step> Run(int from, int first_tick, int ticks) {
    std::vector<Step> steps;
    for (int tick = first_tick; tick < first_tick + ticks; ++tick)
        steps.push_back(Inject(from + tick * 20, Target(tick)));
    return steps;
}

// Parts are joined as given, neither sorted nor shifted in time, so callers list them in the order
// the watch should get them. In kConfirmedRun the report at 120 ms thus comes just before the
// injection of tick 6 at the same time.
std::vector<Step> Then(std::vector<std::vector<Step>> parts) {
    std::vector<Step> steps;
    for (const auto& part : parts) steps.insert(steps.end(), part.begin(), part.end());
    return steps;
}

// Ticks 0 to 9, with tick 5 shown at 120 ms.
const std::vector<Step> kConfirmedRun = Then({Run(0, 0, 6), {See(120, Target(5))}, Run(0, 6, 4)});

// The confirmed run ends at (190, 100) at 180 ms. Seeing (191, 99) is within a pixel on both axes;
// (192, 100) is not and counts as taken back. Seeing (500, 500) at 800 ms comes 620 ms after the
// last injection, past the 500 ms pause, so no run is left to take back. Off-monitor targets are
// compared where the edge stops them: (-10, 50) is expected at (0, 50), and (2000, 900) at (1023,
// 767). Late reports may skip targets but not go back: 5, 50, 51 passes, while 8 then 3 does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, TakeBackWatchCases,
    ::testing::Values(
        WatchCase{"TheLastTargetShown", Then({Run(0, 0, 10), {See(190, Target(9))}}), false},
        WatchCase{"AnEarlierTargetShownLate", Then({Run(0, 0, 10), {See(190, Target(1))}}), false},
        WatchCase{"ElsewhereAfterAConfirmation", Then({kConfirmedRun, {See(190, Pixel{500, 500})}}), true},
        WatchCase{"ElsewhereBeforeAnyConfirmation", Then({Run(0, 0, 10), {See(190, Pixel{500, 500})}}),
                  false},
        WatchCase{"ElsewhereWithoutARun", {See(190, Pixel{500, 500})}, false},
        WatchCase{"ElsewhereAfterTheRunWentQuiet", Then({kConfirmedRun, {See(800, Pixel{500, 500})}}), false},
        WatchCase{
            "ReportsFarBehindTheMotions",
            Then({Run(0, 0, 100), {See(1990, Target(5)), See(1995, Target(50)), See(1999, Target(51))}}),
            false},
        WatchCase{"ATargetBeforeTheLastShown",
                  Then({kConfirmedRun, {See(190, Target(8)), See(195, Target(3))}}), true},
        WatchCase{"ATargetVisitedTwice",
                  {Inject(0, {10, 10}), Inject(20, {20, 20}), Inject(40, {10, 10}), See(45, Pixel{10, 10}),
                   See(50, Pixel{20, 20}), See(55, Pixel{10, 10})},
                  false},
        WatchCase{"NoPosition", Then({kConfirmedRun, {See(190, std::nullopt)}}), false},
        WatchCase{"WithinTolerance", Then({kConfirmedRun, {See(190, Pixel{191, 99})}}), false},
        WatchCase{"BeyondTolerance", Then({kConfirmedRun, {See(190, Pixel{192, 100})}}), true},
        WatchCase{"AnOffMonitorTargetOnItsEdge",
                  Then({kConfirmedRun, {Inject(200, Pixel{-10, 50}), See(210, Pixel{0, 50})}}), false},
        WatchCase{"AnOffMonitorTargetOnAnotherEdgePixel",
                  Then({kConfirmedRun, {Inject(200, Pixel{-10, 50}), See(210, Pixel{0, 60})}}), true},
        WatchCase{"ABeyondTheCornerTargetInTheCorner",
                  Then({kConfirmedRun, {Inject(200, Pixel{2000, 900}), See(210, Pixel{1023, 767})}}), false},
        WatchCase{"ForgottenAfterTheStop",
                  Then({kConfirmedRun, {See(190, Pixel{500, 500}), Forget(195), See(199, Pixel{600, 600})}}),
                  false},
        WatchCase{
            "ANewRunAfterAPauseStartsClean",
            Then(
                {kConfirmedRun, {See(190, Pixel{500, 500})}, Run(1000, 0, 10), {See(1190, Pixel{600, 600})}}),
            false},
        WatchCase{"TakenBackLateInALongRun",
                  Then({Run(0, 0, 100), {See(1990, Target(99)), See(1995, Pixel{700, 80})}}), true},
        WatchCase{"ManyTargetsUnshownThenTheLast", Then({Run(0, 0, 300), {See(5990, Target(299))}}), false}),
    [](const ::testing::TestParamInfo<WatchCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vellumar::testing
