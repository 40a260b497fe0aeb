/*
 * Checks the timer's rules against a fake service that ticks only when told to, so results do not
 * depend on when a tick arrives. A typical test writes properties of the timer and then reads what
 * the service recorded: starts with their arguments, kills with their ids, and how many timers
 * still run. Ticks are delivered on the test's own thread through service.Tick, so plain counters
 * are enough. The rules cover clamping, restarts on writes, the moment a new handler takes effect,
 * and what follows a refused start or a failed kill.
 */
#include <gtest/gtest.h>

#include <chrono>

#include <cstdint>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/timer/fake_timer_service.h"
#include "timer/MMTimeru.h"

namespace vellumar::testing {
namespace {

using testing::FakeTimerService;

// With a minimum of 2, a written 1 is visibly raised; the defaults of 1000 and 10 lie inside the
// range.
constexpr PeriodRange kDevice{2, 5000};
constexpr std::int32_t kMax32 = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin32 = std::numeric_limits<std::int32_t>::min();

class MMTimerTest : public ::testing::Test {
protected:
    // The handler captures the fixture and raises its counter, so it must not be called once the
    // fixture is gone.
    MMTimer::NotifyEvent Counting() {
        return [this](MMTimer&) { ++ticks; };
    }

    // Needs a stopped timer: with Enabled already true the write would start nothing. The
    // assertion leaves only this helper on failure, not the test that called it.
    void StartRunning() {
        timer.SetOnTimer(Counting());
        timer.SetEnabled(true);
        ASSERT_EQ(service.RunningCount(), 1U);
    }

    // Declared before the timer, whose destructor may still have to kill a running timer through
    // it.
    FakeTimerService service{kDevice};
    MMTimer timer{service};
    int ticks = 0;
};

// Interval and Resolution share their write rule; every test of that rule runs
// on both.
struct Property {
    const char* name;
    // Pointers to members let one test body drive either property: (timer.*set)(40) writes,
    // (timer.*get)() reads back, and starts[1].*passed picks the argument that the service
    // received for it.
    std::int32_t (MMTimer::*get)() const;
    void (MMTimer::*set)(std::int32_t);
    std::uint32_t FakeTimerService::Start::*passed;
};

const Property kInterval{"Interval", &MMTimer::Interval, &MMTimer::SetInterval,
                         &FakeTimerService::Start::interval_ms};
const Property kResolution{"Resolution", &MMTimer::Resolution, &MMTimer::SetResolution,
                           &FakeTimerService::Start::resolution_ms};

// GoogleTest prints parameters through this operator, so a failing case names its property.
std::ostream& operator<<(std::ostream& out, const Property& property) { return out << property.name; }

TEST_F(MMTimerTest, StartsStoppedWithDefaultsAndTheDeviceLimits) {
    EXPECT_FALSE(timer.Enabled());
    EXPECT_EQ(timer.Interval(), 1000);
    EXPECT_EQ(timer.Resolution(), 10);
    EXPECT_EQ(timer.PeriodMin(), 2);
    EXPECT_EQ(timer.PeriodMax(), 5000);
    EXPECT_FALSE(timer.OnTimer());
    EXPECT_FALSE(timer.StartFailed());
    // The limits are asked for once, at construction, and building a timer starts nothing.
    EXPECT_EQ(service.period_queries, 1);
    EXPECT_TRUE(service.starts.empty());
}

TEST(MMTimerDeviceLimits, MaximumBeyondSigned32BitsSaturates) {
    FakeTimerService service{{1, std::numeric_limits<std::uint32_t>::max()}};
    MMTimer timer{service};
    // The service reports 4,294,967,295, which a signed 32-bit value cannot hold, so the limit
    // reads as 2,147,483,647 instead of wrapping to -1. The interval can then be set right up to
    // it.
    EXPECT_EQ(timer.PeriodMax(), kMax32);
    timer.SetInterval(kMax32);
    EXPECT_EQ(timer.Interval(), kMax32);
}

struct ClampCase {
    std::int32_t written;
    std::int32_t stored;
};

void PrintTo(const ClampCase& c, std::ostream* out) { *out << c.written << " stored as " << c.stored; }

class ClampTest : public MMTimerTest,
                  public ::testing::WithParamInterface<std::tuple<Property, ClampCase>> {};

TEST_P(ClampTest, StoresTheValueClampedToTheDeviceLimits) {
    const auto& [property, clamp] = GetParam();
    (timer.*property.set)(clamp.written);
    EXPECT_EQ((timer.*property.get)(), clamp.stored);
    // Without a start, a write only stores its value; the clamping does not wait for the service
    // to be called.
    EXPECT_TRUE(service.starts.empty());
}

// Two properties and eleven values give 22 tests. The negative values must be compared as signed:
// -1 is raised to 2, whereas read as unsigned it would be 4,294,967,295 and end up at 5000.
INSTANTIATE_TEST_SUITE_P(
    BothProperties, ClampTest,
    ::testing::Combine(::testing::Values(kInterval, kResolution),
                       ::testing::Values(ClampCase{0, 2}, ClampCase{-1, 2}, ClampCase{kMin32, 2},
                                         ClampCase{1, 2}, ClampCase{2, 2}, ClampCase{3, 3}, ClampCase{20, 20},
                                         ClampCase{4999, 4999}, ClampCase{5000, 5000}, ClampCase{5001, 5000},
                                         ClampCase{kMax32, 5000})));

// With a minimum above the maximum the order of the two bounds shows: the lower
// bound applies first, so the upper one has the last word.
class LowerBoundFirstTest : public ::testing::TestWithParam<std::tuple<Property, std::int32_t>> {};

// Takes limits of 50 and 10. A written 30 is first raised to 50 and then lowered to 10; in the
// other order it would be lowered to 10 and raised to 50. std::clamp has undefined behavior when
// the low bound exceeds the high one, so it cannot replace the two steps.
TEST_P(LowerBoundFirstTest, UpperBoundWinsWhenTheLimitsCross) {
    const auto& [property, written] = GetParam();
    FakeTimerService service{{50, 10}};
    MMTimer timer{service};
    (timer.*property.set)(written);
    EXPECT_EQ((timer.*property.get)(), 10);
}

INSTANTIATE_TEST_SUITE_P(BothProperties, LowerBoundFirstTest,
                         ::testing::Combine(::testing::Values(kInterval, kResolution),
                                            ::testing::Values(kMin32, 0, 30, 100)));

TEST_F(MMTimerTest, PeriodLimitsIgnoreWrites) {
    for (const std::int32_t written : {1, 65535, 0, -1, kMax32}) {
        SCOPED_TRACE(written);
        timer.SetPeriodMin(written);
        timer.SetPeriodMax(written);
        EXPECT_EQ(timer.PeriodMin(), 2);
        EXPECT_EQ(timer.PeriodMax(), 5000);
    }
    // The limits used for clamping must be unmoved as well, not just the values read back: 1 is
    // still raised to 2, and 65535 is still lowered to 5000.
    timer.SetInterval(1);
    EXPECT_EQ(timer.Interval(), 2);
    timer.SetInterval(65535);
    EXPECT_EQ(timer.Interval(), 5000);
}

// A sequence of Enabled writes and what the service saw afterwards.
struct EnableCase {
    std::string name;
    // Whether a handler is assigned before the first write; without one, enabling starts nothing.
    bool handler;
    std::vector<bool> writes;
    std::size_t starts;
    // Counts the calls to StopTimer, so a needless kill would show even if it stopped nothing.
    std::size_t kills;
    std::size_t running;
};

void PrintTo(const EnableCase& c, std::ostream* out) { *out << c.name; }

class EnableTest : public MMTimerTest, public ::testing::WithParamInterface<EnableCase> {};

TEST_P(EnableTest, StartsAndKillsOnlyOnChanges) {
    const EnableCase& sequence = GetParam();
    if (sequence.handler) {
        timer.SetOnTimer(Counting());
    }
    for (const bool value : sequence.writes) {
        timer.SetEnabled(value);
        // Enabled reads back the last write even without a handler, when no timer runs behind it.
        EXPECT_EQ(timer.Enabled(), value);
    }
    EXPECT_EQ(service.starts.size(), sequence.starts);
    EXPECT_EQ(service.kill_calls.size(), sequence.kills);
    EXPECT_EQ(service.RunningCount(), sequence.running);
}

// EnableAgain, for example, writes true, false, true: a start, a kill and another start, which
// leaves two starts, one kill and one timer running. The lambda turns each case name into a test
// name, so names must be unique and consist of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Sequences, EnableTest,
    ::testing::Values(EnableCase{"EnableTwiceStartsOnce", true, {true, true}, 1, 0, 1},
                      EnableCase{"DisableTwiceKillsOnce", true, {true, false, false}, 1, 1, 0},
                      EnableCase{"DisableWhileStopped", true, {false}, 0, 0, 0},
                      EnableCase{"EnableAgain", true, {true, false, true}, 2, 1, 1},
                      EnableCase{"NoHandlerStartsNothing", false, {true, true}, 0, 0, 0},
                      EnableCase{"NoHandlerDisableKillsNothing", false, {true, false}, 0, 0, 0}),
    [](const auto& info) { return info.param.name; });

TEST_F(MMTimerTest, StartPassesIntervalAndResolution) {
    timer.SetInterval(25);
    timer.SetResolution(7);
    StartRunning();
    ASSERT_EQ(service.starts.size(), 1U);
    // Both values lie within 2 to 5000, so they arrive unchanged.
    EXPECT_EQ(service.starts[0].interval_ms, 25U);
    EXPECT_EQ(service.starts[0].resolution_ms, 7U);
}

TEST_F(MMTimerTest, TicksCallTheHandlerWithTheTimerAsSender) {
    const MMTimer* sender = nullptr;
    timer.SetOnTimer([&sender, this](MMTimer& from) {
        sender = &from;
        ++ticks;
    });
    timer.SetEnabled(true);
    // Two ticks with the same id: a single start serves repeated ticks.
    service.Tick(service.LastId());
    service.Tick(service.LastId());
    EXPECT_EQ(ticks, 2);
    // Compares addresses, so the handler must receive this very timer and not a copy.
    EXPECT_EQ(sender, &timer);
}

TEST_F(MMTimerTest, HandlerAssignedWhileEnabledWithoutOneStartsNothingUntilReenabled) {
    timer.SetEnabled(true);
    timer.SetOnTimer(Counting());
    // Enabled is already true, so this write is skipped although a handler is now there. The
    // change to false and back below is what starts the timer.
    timer.SetEnabled(true);
    EXPECT_TRUE(service.starts.empty());
    timer.SetEnabled(false);
    timer.SetEnabled(true);
    EXPECT_EQ(service.RunningCount(), 1U);
}

struct RestartCase {
    std::int32_t written;
    // Unsigned like the service's own parameter; 9000 written arrives as 5000.
    std::uint32_t passed;
};

void PrintTo(const RestartCase& c, std::ostream* out) { *out << c.written << " passed as " << c.passed; }

class RestartTest : public MMTimerTest,
                    public ::testing::WithParamInterface<std::tuple<Property, RestartCase>> {};

TEST_P(RestartTest, RunningTimerRestartsOnceWithTheClampedValue) {
    const auto& [property, change] = GetParam();
    StartRunning();
    const std::uint32_t old_id = service.LastId();

    (timer.*property.set)(change.written);

    EXPECT_TRUE(timer.Enabled());
    // Exactly one kill, and of the old id: a restart must not leave the former timer running
    // beside the new one.
    EXPECT_EQ(service.kill_calls, std::vector<std::uint32_t>{old_id});
    ASSERT_EQ(service.starts.size(), 2U);
    EXPECT_EQ(service.starts[1].*property.passed, change.passed);
    EXPECT_EQ(service.RunningCount(), 1U);
    EXPECT_NE(service.LastId(), old_id);
    // Ticks the new id, to show that the handler was handed over to the replacement timer.
    service.Tick(service.LastId());
    EXPECT_EQ(ticks, 1);
}

TEST_P(RestartTest, StoppedTimerOnlyStores) {
    const auto& [property, change] = GetParam();
    // With a handler in place, the missing start can only be due to the timer being stopped.
    timer.SetOnTimer(Counting());

    (timer.*property.set)(change.written);

    EXPECT_EQ((timer.*property.get)(), static_cast<std::int32_t>(change.passed));
    EXPECT_TRUE(service.starts.empty());
    EXPECT_TRUE(service.kill_calls.empty());
}

INSTANTIATE_TEST_SUITE_P(BothProperties, RestartTest,
                         ::testing::Combine(::testing::Values(kInterval, kResolution),
                                            ::testing::Values(RestartCase{40, 40}, RestartCase{0, 2},
                                                              RestartCase{9000, 5000})));

// Only Enabled skips writes that change nothing.
TEST_F(MMTimerTest, WritingTheSameIntervalWhileRunningRestarts) {
    // The timer runs at the default of 1000, and writing 1000 again still costs one kill and one
    // more start.
    StartRunning();
    timer.SetInterval(timer.Interval());
    EXPECT_EQ(service.kill_calls.size(), 1U);
    EXPECT_EQ(service.starts.size(), 2U);
}

// The restart kills the old timer, then finds no handler and starts none. Enabled stays true,
// since it tells what was asked for and not whether a timer runs.
TEST_F(MMTimerTest, RestartWithNoHandlerLeftStopsTheTimer) {
    StartRunning();
    timer.SetOnTimer(nullptr);
    timer.SetInterval(40);
    EXPECT_TRUE(timer.Enabled());
    EXPECT_EQ(service.kill_calls.size(), 1U);
    EXPECT_EQ(service.starts.size(), 1U);
    EXPECT_EQ(service.RunningCount(), 0U);
}

TEST_F(MMTimerTest, HandlerChangedWhileRunningTakesEffectAtTheNextStart) {
    int replaced_ticks = 0;
    StartRunning();
    timer.SetOnTimer([&replaced_ticks](MMTimer&) { ++replaced_ticks; });
    // The running timer still calls the handler it was started with.
    service.Tick(service.LastId());
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(replaced_ticks, 0);

    // The restart picks up the replacement, so the next tick raises the other counter and leaves
    // the first at 1.
    timer.SetInterval(40);
    service.Tick(service.LastId());
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(replaced_ticks, 1);
}

// The kill depends on a timer being there, not on a handler. If it looked at the handler, clearing
// that first would leave the timer running in the service.
TEST_F(MMTimerTest, ClearingTheHandlerWhileRunningStillKillsOnDisable) {
    StartRunning();
    timer.SetOnTimer(nullptr);
    timer.SetEnabled(false);
    EXPECT_EQ(service.kill_calls.size(), 1U);
    EXPECT_EQ(service.RunningCount(), 0U);
}

TEST_F(MMTimerTest, KillIsRetriedUntilItSucceeds) {
    StartRunning();
    const std::uint32_t id = service.LastId();
    // The fake refuses twice, counting 2 down to 0, and the third call erases the timer; hence the
    // same id three times below.
    service.kill_failures_left = 2;
    timer.SetEnabled(false);
    EXPECT_EQ(service.kill_calls, (std::vector<std::uint32_t>{id, id, id}));
    EXPECT_FALSE(service.IsRunning(id));
}

// A service that never kills the timer must not hold the caller forever: the
// stop gives up after about a second, says so in one line on stderr (caught
// here, so a passing run does not print it), and a tick the service still
// delivers runs nothing.
TEST_F(MMTimerTest, AKillThatKeepsFailingIsGivenUpAndItsTicksIgnored) {
    // Hides the fixture's counter of the same name; the check at the end reads this one.
    int ticks = 0;
    timer.SetOnTimer([&](MMTimer&) { ++ticks; });
    timer.SetEnabled(true);
    const std::uint32_t id = service.LastId();
    // More than a billion refusals, far beyond what the retries can use up before the stop gives
    // up.
    service.kill_failures_left = 1 << 30;
    const auto start = std::chrono::steady_clock::now();
    ::testing::internal::CaptureStderr();
    timer.SetEnabled(false);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "Vellumar10: the system would not stop timer " + std::to_string(id) +
                        "; it is left running, unused.\n");
    // A wide bound, so that a loaded machine does not fail the test; it only has to tell giving up
    // from hanging.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << "the stop returned";
    EXPECT_TRUE(timer.StopFailed());
    EXPECT_FALSE(timer.Enabled());
    // The fake never erased the entry, so it can still deliver a tick for this id, and the timer
    // must drop it.
    service.Tick(id);
    EXPECT_EQ(ticks, 0);
}

TEST(MMTimerDestruction, DestroyingKillsOnlyARunningTimer) {
    // In the second round the write of false leaves the timer stopped, so LastId is 0 and the
    // destructor has nothing to kill.
    for (const bool running : {true, false}) {
        SCOPED_TRACE(running);
        FakeTimerService service{kDevice};
        auto timer = std::make_unique<MMTimer>(service);
        timer->SetOnTimer([](MMTimer&) {});
        timer->SetEnabled(running);
        const std::uint32_t id = service.LastId();

        // Destroys the timer while the service is still in scope, so that its records can be read
        // afterwards.
        timer.reset();

        EXPECT_EQ(service.kill_calls.size(), running ? 1U : 0U);
        if (running) {
            EXPECT_EQ(service.kill_calls[0], id);
        }
        EXPECT_EQ(service.RunningCount(), 0U);
    }
}

TEST_F(MMTimerTest, StoppingFromInsideTheTickKillsItAtOnce) {
    std::size_t kills_seen_in_tick = 0;
    timer.SetOnTimer([&](MMTimer& sender) {
        sender.SetEnabled(false);
        // Read inside the handler, so a count of 1 shows that the kill is not put off until the
        // tick has returned.
        kills_seen_in_tick = service.kill_calls.size();
        EXPECT_FALSE(sender.Enabled());
    });
    timer.SetEnabled(true);
    const std::uint32_t id = service.LastId();

    service.Tick(id);

    EXPECT_EQ(kills_seen_in_tick, 1U);
    EXPECT_FALSE(service.IsRunning(id));
    EXPECT_FALSE(timer.Enabled());
    // Enabled is already false, so this must not kill the same id a second time.
    timer.SetEnabled(false);
    EXPECT_EQ(service.kill_calls.size(), 1U);
}

TEST_F(MMTimerTest, RestartingFromInsideTheTickReplacesTheTimer) {
    timer.SetOnTimer([this](MMTimer& sender) {
        ++ticks;
        // Each tick writes the interval and so replaces the timer that is delivering it. The
        // second tick below does it again, under the id of the second timer.
        sender.SetInterval(30);
    });
    timer.SetEnabled(true);
    const std::uint32_t first = service.LastId();

    service.Tick(first);

    EXPECT_FALSE(service.IsRunning(first));
    ASSERT_EQ(service.starts.size(), 2U);
    EXPECT_EQ(service.starts[1].interval_ms, 30U);
    service.Tick(service.LastId());
    EXPECT_EQ(ticks, 2);
}

TEST_F(MMTimerTest, RefusedStartLeavesEnabledWithNoTimerAndSaysSo) {
    timer.SetOnTimer(Counting());
    service.fail_starts = true;

    timer.SetEnabled(true);
    EXPECT_TRUE(timer.Enabled());
    EXPECT_TRUE(timer.StartFailed());
    // The fake records a start before refusing it, so the attempt counts although nothing runs.
    EXPECT_EQ(service.starts.size(), 1U);
    EXPECT_EQ(service.RunningCount(), 0U);

    // Disabling clears the failure, and as the refused start gave no id, there is nothing to kill.
    timer.SetEnabled(false);
    EXPECT_FALSE(timer.StartFailed());
    EXPECT_TRUE(service.kill_calls.empty());

    service.fail_starts = false;
    timer.SetEnabled(true);
    EXPECT_FALSE(timer.StartFailed());
    EXPECT_EQ(service.RunningCount(), 1U);
}

TEST_F(MMTimerTest, RestartAfterARefusedStartTriesAgain) {
    timer.SetOnTimer(Counting());
    service.fail_starts = true;
    timer.SetEnabled(true);
    service.fail_starts = false;

    // Enabled stayed true through the refusal, so the write goes through a restart: no kill, as
    // there is no timer, and then a start that succeeds.
    timer.SetInterval(40);

    EXPECT_FALSE(timer.StartFailed());
    EXPECT_TRUE(service.kill_calls.empty());
    EXPECT_EQ(service.RunningCount(), 1U);
}

// Without a handler no start is attempted, so there is nothing that could have failed.
TEST_F(MMTimerTest, EnabledWithoutAHandlerIsNotAFailedStart) {
    timer.SetEnabled(true);
    EXPECT_FALSE(timer.StartFailed());
}

}  // namespace
}  // namespace vellumar::testing
