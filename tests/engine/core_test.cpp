#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core.h"
#include "platform/simulated/simulated_desktop.h"
#include "tests/engine/event_flags.h"
#include "tests/engine/stepped_timer_service.h"

namespace vellumar::testing {
namespace {

// The events a replay or a recording reported, as a front end would get them.
struct Reports final : ReplayEvents, RecordingSink {
    void Progress(std::uint32_t position) override {
        progress.push_back(position);
        // Counted inside the callback, so the number tells whether the same tick's injection came
        // before or after the report.
        if (desktop != nullptr) actions_at_progress.push_back(desktop->Actions().size());
    }
    void Finished(ReplayEnd end, const std::string& failure) override {
        replay_ends.push_back({end, failure});
    }
    void Take(const RecordedSample& sample) override { samples.push_back(sample.point); }
    void Finished(RecordingEnd) override { ++recording_ends; }

    std::vector<std::uint32_t> progress;
    // With a desktop to look at: how many actions it had seen at each progress.
    const SimulatedDesktop* desktop = nullptr;
    std::vector<std::size_t> actions_at_progress;
    std::vector<std::pair<ReplayEnd, std::string>> replay_ends;
    std::vector<TracePoint> samples;
    int recording_ends = 0;
};

PlayTable TableOf(const std::vector<TracePoint>& samples) {
    PlayTable table(static_cast<std::uint32_t>(samples.size()));
    for (const TracePoint& p : samples) table.Append(p);
    return table;
}

class CoreTest : public ::testing::Test {
protected:
    void Tick(int times = 1) {
        for (int i = 0; i < times; ++i) timers_.TickAll();
    }
    // Keeps the order of the desktop's log but drops actions of other kinds, so events can be
    // counted and indexed.
    std::vector<PointerEvent> Injected() const {
        std::vector<PointerEvent> events;
        for (const DesktopAction& a : desktop_.Actions()) {
            if (a.kind == DesktopAction::Kind::Injection) events.push_back(a.event);
        }
        return events;
    }

    SimulatedDesktop desktop_{1024, 768};
    SteppedTimerService timers_;
    Core core_{desktop_, timers_};
    Reports reports_;
};

const PointerEvent kBothReleased{std::nullopt, ButtonAction::Release, ButtonAction::Release};

struct Refusal {
    const char* name;
    std::function<void(Core&, Reports&)> set_up;
    std::function<void(Core&, Reports&)> command;
};

void PrintTo(const Refusal& r, std::ostream* out) { *out << r.name; }

// CoreTest already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring a second Test base.
class CoreRefusalTest : public CoreTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(CoreRefusalTest, RefusesWhatTheActivityDoesNotAllow) {
    GetParam().set_up(core_, reports_);
    const Activity before = core_.State();
    // Drops whatever the set-up did to the desktop, so that the last check sees the refused
    // command alone.
    desktop_.ClearActions();
    EXPECT_THROW(GetParam().command(core_, reports_), CommandRefused);
    EXPECT_EQ(core_.State(), before);
    EXPECT_TRUE(desktop_.Actions().empty());
}

const auto kIdle = [](Core&, Reports&) {};
const auto kRecording = [](Core& core, Reports& reports) { core.StartRecording({}, reports); };
// No tick follows the start, so this replay cannot reach its end before the command comes.
const auto kReplaying = [](Core& core, Reports& reports) {
    core.StartReplay(TableOf({{1, 1, 0}, {2, 2, 0}}), {}, reports);
};
const auto kRecord = [](Core& core, Reports& reports) { core.StartRecording({}, reports); };
const auto kReplay = [](Core& core, Reports& reports) {
    core.StartReplay(TableOf({{5, 5, 1}}), {}, reports);
};
const auto kPreview = [](Core& core, Reports&) { core.Preview({3, 3}); };

// While recording or replaying, the commands tried here are all but the activity's own stop; while
// idle they are the two stops, which have nothing to end.
INSTANTIATE_TEST_SUITE_P(
    Commands, CoreRefusalTest,
    ::testing::Values(
        Refusal{"RecordWhileRecording", kRecording, kRecord},
        Refusal{"ReplayWhileRecording", kRecording, kReplay},
        Refusal{"PreviewWhileRecording", kRecording, kPreview},
        Refusal{"StopReplayWhileRecording", kRecording, [](Core& c, Reports&) { c.StopReplay(); }},
        Refusal{"RecordWhileReplaying", kReplaying, kRecord},
        Refusal{"ReplayWhileReplaying", kReplaying, kReplay},
        Refusal{"PreviewWhileReplaying", kReplaying, kPreview},
        Refusal{"StopRecordingWhileReplaying", kReplaying, [](Core& c, Reports&) { c.StopRecording(); }},
        Refusal{"StopRecordingWhileIdle", kIdle, [](Core& c, Reports&) { c.StopRecording(); }},
        Refusal{"StopReplayWhileIdle", kIdle, [](Core& c, Reports&) { c.StopReplay(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CoreTest, RepeatedPassesWrapWithOneQuietTickAndKeepTheButtons) {
    core_.StartReplay(TableOf({{1, 1, 1}, {2, 2, 0}}), {20, 1, 2, true}, reports_);
    Tick(6);
    const std::vector<std::uint32_t> flags = [&] {
        std::vector<std::uint32_t> f;
        for (const PointerEvent& e : Injected()) f.push_back(EventFlags(e));
        return f;
    }();
    // Pass one from sample 1, the wrap, pass two, then the release.
    EXPECT_EQ(flags, (std::vector<std::uint32_t>{kMove, kMove | kLeftDown, kMove | kLeftUp, kReleaseBoth}));
    EXPECT_EQ(reports_.progress, (std::vector<std::uint32_t>{2, 0, 1, 2}));
    ASSERT_EQ(reports_.replay_ends.size(), 1U);
    EXPECT_EQ(reports_.replay_ends[0].first, ReplayEnd::Completed);
    EXPECT_EQ(core_.StopReplay(), ReplayEnd::Completed);
    EXPECT_EQ(core_.State(), Activity::Idle);
    EXPECT_EQ(timers_.RunningCount(), 0U);
}

// What a front end does with the progress (the window repaints) must come
// after the tick's injection, not before it, at the display server.
TEST_F(CoreTest, ProgressIsToldAfterTheTicksInjection) {
    reports_.desktop = &desktop_;
    core_.StartReplay(TableOf({{1, 1, 0}, {2, 2, 0}, {3, 3, 0}}), {20, 0, 1, true}, reports_);
    Tick(3);
    EXPECT_EQ(reports_.progress, (std::vector<std::uint32_t>{1, 2, 3}));
    // Had progress been told before the injection, these would be 0, 1, 2. Three ticks stop short
    // of the fourth, whose release would add another action.
    EXPECT_EQ(reports_.actions_at_progress, (std::vector<std::size_t>{1, 2, 3}));
    core_.StopReplay();
}

TEST_F(CoreTest, StoppingMidReplayReleasesBothButtonsAndTheTable) {
    core_.StartReplay(TableOf({{1, 1, 3}, {2, 2, 3}, {3, 3, 3}}), {}, reports_);
    Tick();
    ASSERT_TRUE(desktop_.ButtonDown(MouseButton::Left) && desktop_.ButtonDown(MouseButton::Right));
    EXPECT_EQ(core_.StopReplay(), ReplayEnd::Stopped);
    EXPECT_FALSE(desktop_.ButtonDown(MouseButton::Left) || desktop_.ButtonDown(MouseButton::Right));
    EXPECT_EQ(Injected().back(), kBothReleased);
    EXPECT_EQ(core_.replayer().Table().CapacityBytes(), 0U);
    EXPECT_TRUE(reports_.replay_ends.empty()) << "the owner ended it and knows how";
}

TEST_F(CoreTest, AFailedInjectionEndsTheReplayWithItsReason) {
    core_.StartReplay(TableOf({{1, 1, 1}, {2, 2, 1}}), {}, reports_);
    desktop_.SetInjectionFailure("No button is mapped to the left button.");
    Tick(3);
    ASSERT_EQ(reports_.replay_ends.size(), 1U);
    EXPECT_EQ(reports_.replay_ends[0], (std::pair<ReplayEnd, std::string>{
                                           ReplayEnd::Failed, "No button is mapped to the left button."}));
    // The failed event, then the release tried all the same; no tick after.
    EXPECT_EQ(Injected().size(), 2U);
    EXPECT_EQ(Injected().back(), kBothReleased);
    EXPECT_EQ(core_.StopReplay(), ReplayEnd::Failed);
}

TEST_F(CoreTest, ARefusedReleaseAtTheOwnersStopIsReported) {
    core_.StartReplay(TableOf({{1, 1, 1}, {2, 2, 1}}), {}, reports_);
    Tick();
    desktop_.SetInjectionFailure(
        "The X server's pointer mapping gives no physical button for the left button.");
    EXPECT_EQ(core_.StopReplay(), ReplayEnd::Failed);
    EXPECT_EQ(core_.replayer().Failure(),
              "The X server's pointer mapping gives no physical button for the left button.");
    EXPECT_EQ(Injected().back(), kBothReleased) << "the release was tried";
}

// Beyond +-32768 the normalised product would wrap to the far side of the
// screen; such a sample goes where the preview puts it instead.
TEST_F(CoreTest, SamplesBeyondTheNormalisedRangeLandWhereThePreviewPutsThem) {
    // Each coordinate is at or beyond the limit, with both signs, and the event must carry the
    // sample's own pixel, not one clamped to the 1024 by 768 screen.
    core_.StartReplay(TableOf({{100000, 100000, 0}, {-100000, 40000, 0}, {32768, -32768, 0}}), {}, reports_);
    Tick(3);
    const auto events = Injected();
    ASSERT_EQ(events.size(), 3U);
    EXPECT_EQ(events[0].move_to, (Pixel{100000, 100000}));
    EXPECT_EQ(events[1].move_to, (Pixel{-100000, 40000}));
    EXPECT_EQ(events[2].move_to, (Pixel{32768, -32768}));
}

TEST_F(CoreTest, AnEmptyTableLoopedForeverStillEnds) {
    // A pass count of 0 repeats without end. An empty table has nothing to repeat, so the replay
    // has to complete by itself or it would run for ever.
    core_.StartReplay(PlayTable(), {20, 0, 0, true}, reports_);
    Tick(2);
    ASSERT_EQ(reports_.replay_ends.size(), 1U);
    EXPECT_EQ(reports_.replay_ends[0].first, ReplayEnd::Completed);
}

// Whether Esc stops a replay is the core's to say from the desktop, whatever
// the front end's parameters ask.
TEST_F(CoreTest, EscStopsAReplayExactlyWhereTheDesktopWatchesIt) {
    for (const bool watches : {true, false}) {
        for (const bool asked : {true, false}) {
            SCOPED_TRACE(::testing::Message() << (watches ? "watches Esc" : "watches no Esc")
                                              << ", front end " << (asked ? "asks" : "does not ask"));
            desktop_.SetAbilities({.reads_keys = false, .watches_escape = watches});
            desktop_.SetKey(Key::Escape, false);
            reports_ = Reports();
            core_.StartReplay(TableOf({{1, 1, 0}, {2, 2, 0}, {3, 3, 0}}), {20, 0, 1, asked}, reports_);
            EXPECT_EQ(desktop_.EscapeWatched(), watches);
            Tick(1);
            desktop_.SetKey(Key::Escape, true);
            Tick(4);
            ASSERT_EQ(reports_.replay_ends.size(), 1U);
            EXPECT_EQ(reports_.replay_ends[0].first, watches ? ReplayEnd::Escape : ReplayEnd::Completed);
            core_.StopReplay();
        }
    }
}

TEST_F(CoreTest, RecordingStopsAtEscWhenAskedAndTakesOneReadingATick) {
    desktop_.SetPointer({4, 5});
    desktop_.SetButton(MouseButton::Right, true);
    core_.StartRecording({20, true}, reports_);
    Tick(2);
    // Esc is seen on the third tick, which ends the recording without taking a sample, so the
    // count stays at 2; the fourth tick adds neither a sample nor a second end.
    desktop_.SetKey(Key::Escape, true);
    Tick(2);
    EXPECT_EQ(reports_.samples, (std::vector<TracePoint>{{4, 5, 2}, {4, 5, 2}}));
    EXPECT_EQ(reports_.recording_ends, 1);
    core_.StopRecording();
    EXPECT_EQ(core_.recorder().Count(), 2U);
}

TEST_F(CoreTest, RecordingIsRefusedInWordsWhereThePointerCannotBeRead) {
    desktop_.SetReader(false);
    try {
        core_.StartRecording({}, reports_);
        FAIL() << "recorded";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("Recording is not possible on this desktop"),
                  std::string::npos);
    }
    EXPECT_EQ(core_.State(), Activity::Idle);
    EXPECT_EQ(timers_.RunningCount(), 0U);
}

// A lock that answers as the test says and counts what it was asked.
class CountingReplayLock final : public ReplayLock {
public:
    // Left at its default it lets a replay start; a test sets it to act as a lock held elsewhere.
    ReplayLockResult answer;
    int takes = 0;
    int releases = 0;
    ReplayLockResult Take() override {
        ++takes;
        return answer;
    }
    void Release() override { ++releases; }
};

TEST_F(CoreTest, AReplayHoldsTheSessionsLockUntilItIsStopped) {
    CountingReplayLock lock;
    // The fixture's core has no lock, so the test builds its own on the same desktop and timers,
    // and Tick still drives it. The lock is declared first so that it outlives the core that uses
    // it.
    Core core(desktop_, timers_, &lock);
    core.StartReplay(TableOf({{1, 1, 1}, {2, 2, 1}}), {}, reports_);
    EXPECT_EQ(lock.takes, 1);
    // Two samples and the ending tick make three, so the replay is over by now and yet the lock is
    // still held.
    Tick(4);
    EXPECT_EQ(lock.releases, 0) << "released before the owner's stop, with the buttons perhaps still down";
    core.StopReplay();
    EXPECT_EQ(lock.releases, 1);
}

TEST_F(CoreTest, AReplayWhoseLockIsHeldElsewhereIsRefusedNamingTheHolder) {
    CountingReplayLock lock;
    lock.answer = {ReplayLockResult::Outcome::HeldElsewhere, "vellumar10-cli, process 7"};
    Core core(desktop_, timers_, &lock);
    try {
        core.StartReplay(TableOf({{1, 1, 1}}), {}, reports_);
        ADD_FAILURE() << "the replay started";
    } catch (const CommandRefused& refused) {
        EXPECT_STREQ(refused.what(),
                     "Another replay is running on this desktop (vellumar10-cli, process 7); stop it first.");
    }
    EXPECT_EQ(core.State(), Activity::Idle);
    EXPECT_TRUE(desktop_.Actions().empty());
    EXPECT_EQ(lock.releases, 0);
}

}  // namespace
}  // namespace vellumar::testing
