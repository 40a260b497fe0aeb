/*
 * Sends commands to an engine that is in no position to obey them and checks that nothing
 * observable changes. Each case brings the engine into a situation, takes a snapshot, sends the
 * command and takes another, inside the open dialog where there is one. Replays and recordings are
 * then run on to show that they were not disturbed either.
 */
#include <ostream>
#include <string>
#include <vector>

#include "tests/engine/engine_fixture.h"

namespace vellumar::testing {
namespace {

// What the engine is doing when a command arrives that the window shows
// disabled then (a mnemonic's click comes about 100 ms after its key).
enum class Situation { Recording, Replaying, LoadDialogOpen, SaveDialogOpen, NothingLoaded };

// The names in PrintTo are looked up by the numeric value of both enums, so a new or moved
// enumerator needs the same change in its table there.
enum class Command { Start, Stop, Auto, Save, Load, Preview };

struct LateCommand {
    Situation situation;
    Command command;

    friend void PrintTo(const LateCommand& c, std::ostream* out) {
        static const char* const kSituations[] = {"Recording", "Replaying", "LoadDialogOpen",
                                                  "SaveDialogOpen", "NothingLoaded"};
        static const char* const kCommands[] = {"Start", "Stop", "Auto", "Save", "Load", "Preview"};
        *out << kCommands[static_cast<int>(c.command)] << " while "
             << kSituations[static_cast<int>(c.situation)];
    }
};

// The commands go in through the same engine clicks and panel slider as timely ones, so it is the
// engine's own state that has to turn them down.
class LateCommandTest : public EngineTest, public ::testing::WithParamInterface<LateCommand> {
protected:
    void Send(Command command) {
        switch (command) {
            case Command::Start: engine_->StartClick(); break;
            case Command::Stop: engine_->StopClick(); break;
            case Command::Auto: engine_->AutoClick(); break;
            case Command::Save:
                // An answer is ready in case the dialog opens after all; the snapshot would then
                // show one dialog more.
                panel_.AnswerSaveDialog("late.trc");
                engine_->SaveClick();
                break;
            case Command::Load:
                // other.trc is a real pair of seven samples, so a Load that got through would
                // succeed and change the current trace name.
                panel_.AnswerOpenDialog("other.trc");
                engine_->LoadClick();
                break;
            case Command::Preview: panel_.MoveSlider(Slider::AutoPosition, 3); break;
        }
    }

    // Everything the command could have changed, as the test sees it.
    struct Observed {
        Activity activity;
        std::vector<DesktopAction> actions;
        // A count of dialogs opened so far, which catches one that was opened and then cancelled
        // without effect.
        std::size_t dialogs;
        std::vector<std::string> errors;
        std::string default_trace;
        std::string trace_name;
        std::vector<Control> enabled;

        friend bool operator==(const Observed&, const Observed&) = default;
    };

    Observed Observe() const {
        // The values follow the declaration order of Observed's members, as aggregate
        // initialization requires.
        return {engine_->State(),        desktop_.Actions(),      panel_.DialogStartNames().size(),
                panel_.Errors(),         ReadFile("default.trc"), engine_->TraceFileName(),
                panel_.EnabledControls()};
    }

    const std::vector<TracePoint> samples_ = DistinctSamples(5);
};

TEST_P(LateCommandTest, ChangesNothing) {
    const LateCommand& c = GetParam();
    WritePairFiles("other", DistinctSamples(7));
    if (c.situation == Situation::NothingLoaded) {
        // An empty trace without a step file, so there is no pair for the engine to load.
        WriteFile("default.trc", "");
        Create();
    } else {
        CreateWithDefaultPair(samples_);
    }
    // The unsaved recording Save would write, where the situation allows one.
    if (c.situation == Situation::Replaying || c.situation == Situation::SaveDialogOpen) Record(samples_);
    // Setup may have logged actions; the replay check below compares the whole log and needs it to
    // start empty.
    desktop_.ClearActions();

    Observed before;
    Observed after;
    // Both snapshots are taken around the command alone, so what the surrounding click does before
    // or after it isn't held against the command.
    const auto send_late = [&] {
        before = Observe();
        Send(c.command);
        after = Observe();
    };
    switch (c.situation) {
        case Situation::Recording:
            engine_->StartClick();
            send_late();
            break;
        case Situation::Replaying:
            engine_->AutoClick();
            send_late();
            break;
        case Situation::LoadDialogOpen:
            // The callback is registered before the click, because it runs while that click is
            // still waiting on its dialog.
            panel_.WhileDialogOpen(send_late);
            engine_->LoadClick();
            break;
        case Situation::SaveDialogOpen:
            panel_.WhileDialogOpen(send_late);
            engine_->SaveClick();
            break;
        case Situation::NothingLoaded: send_late(); break;
    }
    EXPECT_EQ(after, before);

    if (c.situation == Situation::Replaying) {
        // The replay plays its own samples and nothing beyond them.
        Tick(static_cast<int>(samples_.size()) + 2);
        std::vector<DesktopAction> expected;
        for (const TracePoint& p : samples_) {
            expected.push_back({DesktopAction::Kind::Injection, PointerEvent{Pixel{p.X, p.Y}}});
        }
        // The end releases both buttons in one event without a move, although these samples press
        // none.
        expected.push_back({DesktopAction::Kind::Injection,
                            PointerEvent{std::nullopt, ButtonAction::Release, ButtonAction::Release}});
        EXPECT_EQ(desktop_.Actions(), expected);
        EXPECT_EQ(engine_->State(), Activity::Idle);
    }
    if (c.situation == Situation::Recording) {
        // No tick came before the late command, so these two make up the whole recording.
        Tick(2);
        engine_->StopClick();
        EXPECT_EQ(engine_->StepCount(), 2U) << "the one recording goes on";
    }
}

// Builds 27 cases: five while recording, six for each of replaying and the two dialogs, and four
// with nothing loaded. Left out are Stop while recording, and Start and Load with nothing loaded,
// which are valid commands then.
std::vector<LateCommand> AllLateCommands() {
    std::vector<LateCommand> cases;
    for (Command command : {Command::Start, Command::Auto, Command::Save, Command::Load, Command::Preview}) {
        cases.push_back({Situation::Recording, command});
    }
    for (Command command :
         {Command::Start, Command::Stop, Command::Auto, Command::Save, Command::Load, Command::Preview}) {
        cases.push_back({Situation::Replaying, command});
        cases.push_back({Situation::LoadDialogOpen, command});
        cases.push_back({Situation::SaveDialogOpen, command});
    }
    for (Command command : {Command::Stop, Command::Auto, Command::Save, Command::Preview}) {
        cases.push_back({Situation::NothingLoaded, command});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryPair, LateCommandTest, ::testing::ValuesIn(AllLateCommands()));

}  // namespace
}  // namespace vellumar::testing
