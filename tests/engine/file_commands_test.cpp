/*
 * Checks what Save and Load do to the files on disk, to the pair the engine replays from and to
 * the window's status, controls and messages. A test lays out files or records a short trace,
 * queues the dialog's answer, clicks, and then compares the outcome with literal values or with a
 * snapshot taken before the click. A pair is a trace file with one line per sample and a step file
 * holding their count. Several tests go on to replay, because the injected events show which file
 * is really being read.
 */
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/engine_fixture.h"

namespace vellumar::testing {
namespace {

// A Load that fails on its step file leaves this status, whether the file is missing or unreadable
// as a count; the message below goes with the missing one only.
constexpr const char* kInvalidFileStatus = "FOpen ERROR[Invalid File]";
constexpr const char* kInvalidFileMessage = "Cannot Open Error!: ファイルが不正です";

// Three samples with a negative coordinate and every kind of line, and their
// trace file text.
const std::vector<TracePoint> kRecording{{10, 20, 0}, {-5, 7, 1}, {300, -2, 3}};
// Spelled out by hand and not built with TraceText, so a saved file is compared with fixed bytes.
// It has to be kept in step with kRecording.
constexpr const char* kRecordingLines = "10,20,0\r\n-5,7,1\r\n300,-2,3\r\n";

// Names are relative to folder and use forward slashes, so they compare equal to literals such as
// "dir.v2/run1.trc" on every platform. Subfolders are listed as entries of their own.
std::set<std::string> FilesIn(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        names.insert(std::filesystem::relative(entry.path(), folder).generic_string());
    }
    return names;
}

class FileCommandsTest : public EngineTest {
protected:
    void CreateAndRecord() {
        Create();
        Record(kRecording);
    }

    // The answer has to be queued before the click, which asks for it while it runs. An empty
    // optional stands for a cancelled dialog.
    void Save(std::optional<std::string> answer) {
        panel_.AnswerSaveDialog(std::move(answer));
        engine_->SaveClick();
    }

    void Load(std::optional<std::string> answer) {
        panel_.AnswerOpenDialog(std::move(answer));
        engine_->LoadClick();
    }

    // Removes one control from the current list and keeps the order of the rest, so the result can
    // be compared directly with a later EnabledControls().
    std::vector<Control> EnabledExcept(Control left_out) const {
        std::vector<Control> enabled = panel_.EnabledControls();
        std::erase(enabled, left_out);
        return enabled;
    }
};

// One name typed into the save dialog and the two files it must lead to. The text after the last
// dot of the file name is replaced, or the extension added when there is none; a dot in the folder
// part doesn't count, so "dir.v2/run1" becomes "dir.v2/run1.trc" and not "dir.trc".
struct SaveNameCase {
    const char* name;
    std::string chosen;
    std::string folder;  // made before saving, when not empty
    std::string trace_file;
    std::string step_file;

    friend void PrintTo(const SaveNameCase& c, std::ostream* out) { *out << c.name; }
};

class SaveNameTest : public FileCommandsTest, public ::testing::WithParamInterface<SaveNameCase> {};

TEST_P(SaveNameTest, WritesThePairUnderTheChosenNameAndShowsIt) {
    const SaveNameCase& c = GetParam();
    CreateAndRecord();
    if (!c.folder.empty()) std::filesystem::create_directory(c.folder);
    // Taken after the folder is made, so the two saved files are the only difference allowed; a
    // leftover temporary file would fail the comparison.
    const auto before = FilesIn(folder_);

    Save(c.chosen);
    EXPECT_EQ(ReadFile(c.trace_file), kRecordingLines);
    EXPECT_EQ(ReadFile(c.step_file), "3\r\n");
    auto expected_files = before;
    expected_files.insert({c.trace_file, c.step_file});
    EXPECT_EQ(FilesIn(folder_), expected_files);
    // The status repeats the name as chosen, so "run1" shows without the ".trc" that was added on
    // disk.
    EXPECT_EQ(panel_.Status(), c.chosen);
    EXPECT_FALSE(panel_.IsEnabled(Control::Save));
    // Replay and preview go on reading the default pair, which holds the same recording.
    EXPECT_EQ(engine_->TraceFileName(), "default.trc");
    EXPECT_EQ(engine_->StepFileName(), "default.stp");
    // The streamed part is evaluated only when the check fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(panel_.Errors().empty()) << panel_.Errors().front();
}

INSTANTIATE_TEST_SUITE_P(
    Names, SaveNameTest,
    ::testing::Values(SaveNameCase{"WithExtension", "run1.trc", "", "run1.trc", "run1.stp"},
                      SaveNameCase{"WithoutDot", "run1", "", "run1.trc", "run1.stp"},
                      SaveNameCase{"OtherExtension", "run1.trace", "", "run1.trc", "run1.stp"},
                      SaveNameCase{"DotOnlyInTheFolder", "dir.v2/run1", "dir.v2", "dir.v2/run1.trc",
                                   "dir.v2/run1.stp"},
                      SaveNameCase{"DotInFolderAndName", "dir.v2/run1.trc", "dir.v2", "dir.v2/run1.trc",
                                   "dir.v2/run1.stp"}),
    [](const ::testing::TestParamInfo<SaveNameCase>& info) { return std::string(info.param.name); });

TEST_F(FileCommandsTest, SaveOverwritesAnExistingPairWithoutAsking) {
    CreateAndRecord();
    // The old pair is longer than the recording, five lines against three, so a write that failed
    // to truncate would leave old lines visible.
    WriteFile("run1.trc", "1,1,0\r\n2,2,0\r\n3,3,0\r\n4,4,0\r\n5,5,0\r\n");
    WriteFile("run1.stp", "5\r\n");
    Save("run1.trc");
    EXPECT_EQ(ReadFile("run1.trc"), kRecordingLines);
    EXPECT_EQ(ReadFile("run1.stp"), "3\r\n");
}

// With no earlier save there is no name to fall back on, so the status becomes empty and doesn't
// return to the default pair's text.
TEST_F(FileCommandsTest, CancelBeforeAnySaveEmptiesTheStatusAndWritesNothing) {
    CreateAndRecord();
    ASSERT_EQ(panel_.Status(), "Default[default.trc]");
    const auto before = FilesIn(folder_);
    Save(std::nullopt);
    EXPECT_EQ(panel_.Status(), "");
    EXPECT_TRUE(panel_.IsEnabled(Control::Save));
    EXPECT_EQ(FilesIn(folder_), before);
}

TEST_F(FileCommandsTest, CancelAfterASaveShowsTheEarlierNameAndTheDialogOpensAtIt) {
    CreateAndRecord();
    Save("run1.trc");
    // The save before this turned Save off; a new recording is what enables it again for the
    // cancel below.
    Record(kRecording);
    ASSERT_TRUE(panel_.IsEnabled(Control::Save));
    const auto before = FilesIn(folder_);

    Save(std::nullopt);
    EXPECT_EQ(panel_.Status(), "run1.trc");
    EXPECT_TRUE(panel_.IsEnabled(Control::Save));
    EXPECT_EQ(FilesIn(folder_), before);
    // One entry for each dialog opened, holding the name it started at. The first had nothing to
    // offer.
    EXPECT_EQ(panel_.DialogStartNames(), (std::vector<std::string>{"", "run1.trc"}));

    Save("run2");
    // The cancelled dialog left the remembered name alone, so this third one still opened at
    // run1.trc.
    EXPECT_EQ(panel_.DialogStartNames(), (std::vector<std::string>{"", "run1.trc", "run1.trc"}));
    // Save is offered again only for a new recording.
    Record(kRecording);
    Save(std::nullopt);
    // The name is remembered as typed, without the extension added for the file.
    EXPECT_EQ(panel_.DialogStartNames().back(), "run2");
}

// A save into a folder that doesn't exist fails without creating it. Status and Save stay as the
// recording left them, so the user can try another name.
TEST_F(FileCommandsTest, SaveThatCannotWriteShowsTheErrorAndKeepsSaveOffered) {
    CreateAndRecord();
    Save("missing/run1");
    ASSERT_EQ(panel_.Errors().size(), 1U);
    EXPECT_TRUE(MentionsIgnoringCase(panel_.Errors()[0], "missing/run1.trc")) << panel_.Errors()[0];
    EXPECT_TRUE(panel_.IsEnabled(Control::Save));
    EXPECT_EQ(panel_.Status(), "Default[default.trc]");
    EXPECT_FALSE(std::filesystem::exists("missing"));
}

TEST_F(FileCommandsTest, LoadingAPairMakesItCurrentWithItsRangeAndReplayControls) {
    Create();
    ASSERT_FALSE(panel_.IsEnabled(Control::Auto));
    const auto samples = DistinctSamples(60);
    WritePairFiles("run1", samples);

    Load("run1.trc");
    // The label and the slider give the last index while StepCount gives the number of samples: 60
    // samples make positions 0 to 59.
    EXPECT_EQ(panel_.TextOf(Text::Label_step), "59 Steps");
    EXPECT_EQ(panel_.SliderOf(Slider::AutoPosition).Minimum(), 0);
    EXPECT_EQ(panel_.SliderOf(Slider::AutoPosition).Maximum(), 59);
    EXPECT_EQ(engine_->StepCount(), 60U);
    EXPECT_EQ(engine_->TraceFileName(), "run1.trc");
    EXPECT_EQ(engine_->StepFileName(), "run1.stp");
    EXPECT_EQ(panel_.Status(), "run1.trc");
    EXPECT_EQ(panel_.EnabledControls(),
              (std::vector<Control>{Control::Start, Control::Auto, Control::Load, Control::Loop,
                                    Control::WriteInterval, Control::ReadInterval, Control::AutoPosition,
                                    Control::Offset_x, Control::Offset_y}));
    EXPECT_TRUE(panel_.Errors().empty());
    EXPECT_TRUE(panel_.Messages().empty());

    // One replayed tick proves that the loaded file is in use: the folder held no default pair,
    // and the first event lands on this file's first sample.
    engine_->AutoClick();
    Tick();
    ASSERT_EQ(MouseEvents().size(), 1U);
    EXPECT_EQ(MouseEvents()[0].event.move_to->x, samples[0].X);
}

// A write cut off between its two renames leaves a new trace beside the old
// count: Load's status says so, and still loads the pair by its count.
TEST_F(FileCommandsTest, LoadSaysWhenTheTraceHoldsMoreLinesThanItsCount) {
    struct Case {
        std::string trace;
        std::string status;
    };
    Create();
    // The count is 2 each time. Four lines are two too many and are reported; a blank line at the
    // end isn't counted as a line; a trace with one line too few gets no remark at load, and
    // StepCount still follows the count.
    for (const Case& c : {Case{"1,1,0\r\n2,2,0\r\n3,3,0\r\n4,4,0\r\n",
                               "cut.trc [2 more lines than its count of 2; not replayed]"},
                          Case{"1,1,0\r\n2,2,0\r\n\r\n", "cut.trc"}, Case{"1,1,0\r\n", "cut.trc"}}) {
        std::ofstream("cut.trc", std::ios::binary) << c.trace;
        std::ofstream("cut.stp", std::ios::binary) << "2\r\n";
        Load("cut.trc");
        EXPECT_EQ(panel_.Status(), c.status);
        EXPECT_EQ(engine_->StepCount(), 2U);
        EXPECT_TRUE(panel_.Errors().empty());
    }
}

TEST_F(FileCommandsTest, LoadingDisablesSaveButKeepsTheRecordingInMemory) {
    CreateAndRecord();
    ASSERT_TRUE(panel_.IsEnabled(Control::Save));
    WritePairFiles("run1", DistinctSamples(4));
    Load("run1.trc");
    EXPECT_FALSE(panel_.IsEnabled(Control::Save));
    // Only the control is turned off: the three recorded samples stay in memory beside the
    // four-line pair that is now current.
    EXPECT_EQ(engine_->Recording().Count(), 3U);
}

TEST_F(FileCommandsTest, LoadingAShorterPairMovesTheSliderAndPreviewsTheLoadedFile) {
    CreateWithDefaultPair(DistinctSamples(100));
    panel_.MoveSlider(Slider::AutoPosition, 80);
    auto loaded = DistinctSamples(60);
    // The last sample is made recognizable. In the default pair, index 59 is at 69, 79, so a
    // preview read from the old file would show there.
    loaded[59] = {777, 555, kNoButton};
    WritePairFiles("run1", loaded);
    // Moving the slider to 80 may have placed the pointer already; only what Load itself causes is
    // to be compared.
    desktop_.ClearActions();

    Load("run1.trc");
    // Position 80 no longer exists in a range ending at 59, so the slider moves to the new end and
    // that move previews the sample there.
    EXPECT_EQ(panel_.SliderOf(Slider::AutoPosition).Position(), 59);
    EXPECT_EQ(Placements(),
              (std::vector<DesktopAction>{{DesktopAction::Kind::Placement, PointerEvent{Pixel{777, 555}}}}));
}

TEST_F(FileCommandsTest, PreviewErrorDuringLoadIsShownAndLoadGoesOn) {
    CreateWithDefaultPair(DistinctSamples(100));
    panel_.MoveSlider(Slider::AutoPosition, 80);
    // The step file promises ten samples but no trace file exists. The slider drops from 80 to 9,
    // and the preview this sets off fails to read its line.
    WriteFile("nolines.stp", "10\r\n");

    Load("nolines.trc");
    ASSERT_EQ(panel_.Errors().size(), 1U);
    EXPECT_TRUE(MentionsIgnoringCase(panel_.Errors()[0], "nolines.trc")) << panel_.Errors()[0];
    EXPECT_EQ(panel_.SliderOf(Slider::AutoPosition).Position(), 9);
    // Despite the error the pair becomes current by its count alone, with the replay controls
    // enabled.
    EXPECT_EQ(panel_.TextOf(Text::Label_step), "9 Steps");
    EXPECT_EQ(panel_.Status(), "nolines.trc");
    EXPECT_TRUE(panel_.IsEnabled(Control::Auto));
    EXPECT_TRUE(panel_.IsEnabled(Control::Offset_x));
    EXPECT_TRUE(panel_.IsEnabled(Control::Offset_y));
}

// A trace file and step file on disk, and the name chosen for them. The trace is opened under the
// chosen name as it stands, with nothing added, while the step file's name comes from replacing or
// adding the extension. In the last case of the table the letter case differs from the file's, and
// the engine keeps the chosen spelling.
struct LoadNameCase {
    const char* name;
    std::string trace_file;
    std::string step_file;
    std::string chosen;
    std::string folder;

    friend void PrintTo(const LoadNameCase& c, std::ostream* out) { *out << c.name; }
};

class LoadNameTest : public FileCommandsTest, public ::testing::WithParamInterface<LoadNameCase> {};

TEST_P(LoadNameTest, FindsTheStepFileThatBelongsToTheChosenName) {
    const LoadNameCase& c = GetParam();
    Create();
    if (!c.folder.empty()) std::filesystem::create_directory(c.folder);
    WriteFile(c.trace_file, "1,2,0\r\n3,4,0\r\n");
    WriteFile(c.step_file, "2\r\n");

    Load(c.chosen);
    EXPECT_EQ(engine_->StepCount(), 2U);
    EXPECT_EQ(engine_->TraceFileName(), c.chosen);
    EXPECT_TRUE(panel_.IsEnabled(Control::Auto));
    EXPECT_TRUE(panel_.Messages().empty());

    engine_->AutoClick();
    // Two ticks play the two lines; the release that ends a replay would need a third.
    Tick(2);
    EXPECT_EQ(MouseEvents().size(), 2U);
    EXPECT_TRUE(panel_.Errors().empty()) << panel_.Errors().front();
}

INSTANTIATE_TEST_SUITE_P(
    Names, LoadNameTest,
    ::testing::Values(LoadNameCase{"TrcExtension", "run1.trc", "run1.stp", "run1.trc", ""},
                      LoadNameCase{"LongerExtension", "run1.trace", "run1.stp", "run1.trace", ""},
                      LoadNameCase{"NoExtension", "run1", "run1.stp", "run1", ""},
                      LoadNameCase{"DotOnlyInTheFolder", "dir.v2/run1", "dir.v2/run1.stp", "dir.v2/run1",
                                   "dir.v2"},
                      LoadNameCase{"OtherLetterCase", "run1.trc", "run1.stp", "RUN1.TRC", ""}),
    [](const ::testing::TestParamInfo<LoadNameCase>& info) { return std::string(info.param.name); });

// A missing step file is treated differently from a corrupt one: it brings a message and not an
// error, and the default pair becomes current with its replay controls off until something else
// enables them.
TEST_F(FileCommandsTest, LoadWithoutTheStepFileReportsItAndMakesTheDefaultPairCurrent) {
    CreateAndRecord();
    ASSERT_TRUE(panel_.IsEnabled(Control::Auto));
    WriteFile("lonely.trc", "1,2,0\r\n");

    Load("lonely.trc");
    EXPECT_EQ(panel_.Status(), kInvalidFileStatus);
    EXPECT_EQ(panel_.Messages(), (std::vector<std::string>{kInvalidFileMessage}));
    EXPECT_TRUE(panel_.Errors().empty());
    EXPECT_EQ(engine_->TraceFileName(), "default.trc");
    EXPECT_EQ(engine_->StepFileName(), "default.stp");
    // Still the recording's three samples, not the single line of lonely.trc.
    EXPECT_EQ(engine_->StepCount(), 3U);
    // Auto, the position slider, both offsets and Save are the ones that are gone.
    EXPECT_EQ(panel_.EnabledControls(),
              (std::vector<Control>{Control::Start, Control::Load, Control::Loop, Control::WriteInterval,
                                    Control::ReadInterval}));
}

// The state is captured before the cancelled dialog and must match afterwards, including the
// status, which a cancelled Save would have changed.
TEST_F(FileCommandsTest, CancelledLoadChangesNothing) {
    CreateAndRecord();
    const auto enabled = panel_.EnabledControls();
    const std::string status = panel_.Status();
    const std::string label = panel_.TextOf(Text::Label_step);

    Load(std::nullopt);
    EXPECT_EQ(panel_.EnabledControls(), enabled);
    EXPECT_EQ(panel_.Status(), status);
    EXPECT_EQ(panel_.TextOf(Text::Label_step), label);
    EXPECT_EQ(engine_->TraceFileName(), "default.trc");
    EXPECT_EQ(engine_->StepCount(), 3U);
    EXPECT_TRUE(panel_.Errors().empty());
    EXPECT_TRUE(panel_.Messages().empty());
}

TEST_F(FileCommandsTest, OpenDialogOpensAtTheLastNameChosenInIt) {
    CreateAndRecord();
    Save("saved.trc");
    WritePairFiles("run1", DistinctSamples(2));
    Load("run1.trc");
    Load(std::nullopt);
    // In order: the save dialog, then two open dialogs. The first open dialog ignores the name
    // just saved, so each dialog remembers its own.
    EXPECT_EQ(panel_.DialogStartNames(), (std::vector<std::string>{"", "", "run1.trc"}));
    EXPECT_EQ(panel_.Status(), "run1.trc");
    EXPECT_EQ(engine_->TraceFileName(), "run1.trc");
}

// The parameter is the whole content of the step file.
class CorruptStepFileTest : public FileCommandsTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(CorruptStepFileTest, ErrorNamesTheFileAndThePreviousPairStaysCurrent) {
    CreateAndRecord();
    // Captured before the load: the failure may turn off Save and nothing else.
    const auto enabled = EnabledExcept(Control::Save);
    // The trace itself is well formed, so the step file is the only thing that can be refused.
    WriteFile("bad.trc", "1,2,0\r\n");
    WriteFile("bad.stp", GetParam());

    Load("bad.trc");
    ASSERT_EQ(panel_.Errors().size(), 1U);
    EXPECT_TRUE(MentionsIgnoringCase(panel_.Errors()[0], "bad.stp")) << panel_.Errors()[0];
    EXPECT_TRUE(panel_.Messages().empty());
    EXPECT_EQ(panel_.Status(), kInvalidFileStatus);
    EXPECT_EQ(engine_->TraceFileName(), "default.trc");
    EXPECT_EQ(engine_->StepFileName(), "default.stp");
    EXPECT_FALSE(panel_.IsEnabled(Control::Save));
    EXPECT_EQ(panel_.EnabledControls(), enabled);
    EXPECT_EQ(engine_->StepCount(), 3U);
    EXPECT_EQ(panel_.TextOf(Text::Label_step), "2 Steps");

    engine_->AutoClick();
    // Three ticks for the samples and a fourth for the closing release. The third event has to sit
    // at x = 300 from the recording, not come from bad.trc.
    Tick(4);
    const auto events = MouseEvents();
    ASSERT_EQ(events.size(), 4U) << "the recording's three samples and the release";
    EXPECT_EQ(events[2].event.move_to->x, kRecording[2].X);
}

INSTANTIATE_TEST_SUITE_P(Contents, CorruptStepFileTest,
                         ::testing::Values("12x\r\n", "abc\r\n", "-3\r\n", "99999999999\r\n",
                                           "\r\n  3,0\r\n"));

}  // namespace
}  // namespace vellumar::testing

namespace vellumar::testing {
namespace {

TEST_F(FileCommandsTest, NamesOutsideAsciiAreSavedLoadedAndReplayedAsChosen) {
    CreateAndRecord();
    const std::string chosen = "記録 ü.trc";
    Save(chosen);
    ASSERT_TRUE(panel_.Errors().empty()) << panel_.Errors()[0];
    // The u8 paths state the expected name independently of the platform's narrow encoding, so a
    // name converted wrongly on its way to disk isn't found, even if Save and Load agree with each
    // other.
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(u8"記録 ü.trc")));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(u8"記録 ü.stp")));

    Load(chosen);
    ASSERT_TRUE(panel_.Errors().empty()) << panel_.Errors()[0];
    EXPECT_EQ(engine_->StepCount(), kRecording.size());
    engine_->AutoClick();
    Tick();
    ASSERT_TRUE(panel_.Errors().empty()) << panel_.Errors()[0];
    ASSERT_EQ(MouseEvents().size(), 1U);
    EXPECT_EQ(MouseEvents()[0].event.move_to->x, kRecording[0].X);
}

}  // namespace
}  // namespace vellumar::testing
