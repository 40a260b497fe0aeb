#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/engine_fixture.h"
#include "tests/engine/event_flags.h"
#include "trace/line_reader.h"

namespace vellumar::testing {
namespace {

using namespace std::string_literals;

// An error box holds a sentence or two, whatever the file held.
constexpr std::size_t kLongestClearMessage = 200;

// What stands at a file's name.
enum class Kind { kBytes, kFolder, kPipe, kDevice, kMissing };

// The bytes count only for kBytes; Place ignores them for the other kinds.
struct FileSpec {
    Kind kind = Kind::kBytes;
    std::string bytes;
};

// Takes a std::string so that contents may hold a NUL. Such literals need the s suffix, because a
// plain literal would be cut at its first NUL.
FileSpec Bytes(std::string bytes) { return {Kind::kBytes, std::move(bytes)}; }
const FileSpec kFolder{Kind::kFolder, ""};
const FileSpec kPipe{Kind::kPipe, ""};
const FileSpec kDevice{Kind::kDevice, ""};
const FileSpec kMissing{Kind::kMissing, ""};

// The good halves agree with each other, a count of 2 and two lines, so a refusal can only come
// from the half that a case replaces.
const FileSpec kGoodStep = Bytes("2\r\n");
const FileSpec kGoodTrace = Bytes("1,2,0\r\n3,4,0\r\n");

enum class Outcome { kRead, kStepFileRefused, kTraceFileRefused };

// A slider position and the record the preview must place the pointer on.
using Preview = std::pair<int, TracePoint>;

// The helpers below fill this by position, so a new field must keep their brace lists in step. The
// name also becomes part of the test's name, so it has to be unique within its suite and made of
// letters and digits.
struct BadFileCase {
    const char* name;
    FileSpec step;
    FileSpec trace;
    Outcome outcome;
    // Refused: a part of the one error's text besides the file name.
    std::string fault;
    // Read: the count, and the previews to run in this order.
    std::uint32_t count = 0;
    std::vector<Preview> previews;

    // GoogleTest prints the parameter through this, which keeps a failure report to the name
    // instead of a dump of the files' bytes.
    friend void PrintTo(const BadFileCase& c, std::ostream* out) { *out << c.name; }
};

BadFileCase StepRefused(const char* name, FileSpec step, std::string fault) {
    return {name, std::move(step), kGoodTrace, Outcome::kStepFileRefused, std::move(fault), 0, {}};
}

// The step file can be replaced where the trace has another number of lines: EmptyLineInTheMiddle
// passes 3 so that the count covers its empty line and both records.
BadFileCase TraceRefused(const char* name, FileSpec trace, std::string fault, FileSpec step = kGoodStep) {
    return {name, std::move(step), std::move(trace), Outcome::kTraceFileRefused, std::move(fault), 0, {}};
}

BadFileCase Read(const char* name, FileSpec step, FileSpec trace, std::uint32_t count,
                 std::vector<Preview> previews) {
    return {name, std::move(step), std::move(trace), Outcome::kRead, "", count, std::move(previews)};
}

// Position p stands for line p + 1 of kGoodTrace, so 1 expects 3,4 and 0 expects 1,2. The later
// line is asked for first, which also exercises going backwards in the file.
const std::vector<Preview> kGoodPreviews{{1, {3, 4, 0}}, {0, {1, 2, 0}}};

class BadFileTest : public EngineTest, public ::testing::WithParamInterface<BadFileCase> {
protected:
    // The name must still be free for every kind except kBytes, since creating a pipe or link over
    // an existing entry fails. A failed ASSERT here leaves only this function, not the test.
    static void Place(const std::string& name, const FileSpec& spec) {
        switch (spec.kind) {
            case Kind::kBytes: WriteFile(name, spec.bytes); break;
            case Kind::kFolder: std::filesystem::create_directory(name); break;
            // Opening a pipe for reading blocks until a writer comes, so an engine that opened it
            // like a plain file would hang here instead of failing.
            case Kind::kPipe: ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0); break;
            // The device delivers zero bytes without end and never a line break, so reading it up
            // to the end of a line would not finish. A link needs no privileges, unlike a device
            // node.
            case Kind::kDevice: std::filesystem::create_symlink("/dev/zero", name); break;
            case Kind::kMissing: break;
        }
    }

    void Load(const std::string& name) {
        panel_.AnswerOpenDialog(name);
        engine_->LoadClick();
    }

    // The newest error is the only one since `before` errors, names the file
    // and the fault, and is short printable text.
    void ExpectOneClearError(std::size_t before, const std::string& file, const std::string& fault) {
        // Fatal, so that back() is not called on an empty list.
        ASSERT_EQ(panel_.Errors().size(), before + 1);
        const std::string& message = panel_.Errors().back();
        EXPECT_TRUE(MentionsIgnoringCase(message, file)) << message;
        EXPECT_TRUE(MentionsIgnoringCase(message, fault)) << message;
        // Catches a message that quotes the file's content at full length, such as the million
        // digits.
        EXPECT_LE(message.size(), kLongestClearMessage) << message;
        // Accepts printable ASCII only, so a NUL, a line break or a byte above 0x7e copied from
        // the file fails, whether char is signed or not.
        EXPECT_TRUE(std::all_of(message.begin(), message.end(), [](char c) { return c >= ' ' && c <= '~'; }))
            << message;
    }

    // Compares the newest placement and only its position; the record's button code plays no part
    // in a preview.
    void ExpectPlaced(const TracePoint& record) {
        ASSERT_FALSE(Placements().empty());
        EXPECT_EQ(Placements().back(),
                  (DesktopAction{DesktopAction::Kind::Placement, PointerEvent{Pixel{record.X, record.Y}}}));
    }

    // A short recording plays to its end; a long one is ended with Esc.
    void ReplayAndFinish(std::uint32_t count) {
        // Events of earlier replays stay in the log, so this replay is counted from here.
        const std::size_t before = MouseEvents().size();
        engine_->AutoClick();
        // At most three samples are played. With a count of 2, two ticks play and the next one
        // finishes by itself; with 1,000,000, three ticks play and Esc is down for the next one.
        // Either way the log grows by the played samples plus one release: 3 events or 4.
        const int played = static_cast<int>(std::min<std::uint32_t>(count, 3));
        Tick(played);
        if (played < static_cast<int>(count)) desktop_.SetKey(Key::Escape, true);
        Tick();
        // Let go again, or the key would still be down when ExpectUsable replays the good pair.
        desktop_.SetKey(Key::Escape, false);
        const auto events = MouseEvents();
        ASSERT_EQ(events.size(), before + static_cast<std::size_t>(played) + 1);
        EXPECT_EQ(EventFlags(events.back().event), kReleaseBoth);
        EXPECT_EQ(timers_.RunningCount(), 0U);
        EXPECT_FALSE(desktop_.ButtonDown(MouseButton::Left) || desktop_.ButtonDown(MouseButton::Right));
    }

    // The refused load must leave the default pair in charge: its trace name and its count of 3,
    // which differs from the 2 that most cases' good files would give.
    void ExpectStepFileRefused(const BadFileCase& c, const std::string& trace_name_before) {
        ExpectOneClearError(0, "bad.stp", c.fault);
        EXPECT_EQ(engine_->TraceFileName(), trace_name_before);
        EXPECT_EQ(engine_->StepCount(), 3U);
    }

    // Load raises no error here because the step file is good. The fault must appear when Auto
    // reads the trace, with the controls back as they were and no sample played on a later tick.
    void ExpectTraceFileRefused(const BadFileCase& c) {
        ASSERT_TRUE(panel_.Errors().empty()) << panel_.Errors().front();
        const auto idle = panel_.EnabledControls();
        engine_->AutoClick();
        ExpectOneClearError(0, "bad.trc", c.fault);
        EXPECT_EQ(timers_.RunningCount(), 0U);
        EXPECT_EQ(panel_.EnabledControls(), idle);
        Tick();
        EXPECT_TRUE(MouseEvents().empty());

        panel_.MoveSlider(Slider::AutoPosition, 1);
        ExpectOneClearError(1, "bad.trc", c.fault);
        EXPECT_TRUE(Placements().empty());
    }

    void ExpectRead(const BadFileCase& c) {
        ASSERT_TRUE(panel_.Errors().empty()) << panel_.Errors().front();
        ASSERT_EQ(engine_->StepCount(), c.count);
        EXPECT_EQ(engine_->TraceFileName(), "bad.trc");
        for (const auto& [position, record] : c.previews) {
            panel_.MoveSlider(Slider::AutoPosition, position);
            ExpectPlaced(record);
        }
        // With nothing to play, Auto and its slider are off, so the replay is skipped.
        if (c.count == 0) {
            EXPECT_FALSE(panel_.IsEnabled(Control::Auto));
            EXPECT_FALSE(panel_.IsEnabled(Control::AutoPosition));
            EXPECT_EQ(panel_.TextOf(Text::Label_step), "0 Step");
        } else {
            panel_.MoveSlider(Slider::AutoPosition, 0);
            ReplayAndFinish(c.count);
        }
        EXPECT_TRUE(panel_.Errors().empty()) << panel_.Errors().front();
    }

    // After whatever the bad pair did, a good one loads, previews and replays.
    void ExpectUsable() {
        // A refused case has already left one or two errors, so only growth from here counts as a
        // failure.
        const std::size_t errors = panel_.Errors().size();
        WritePairFiles("good", {{5, 6, 0}, {7, 8, 1}});
        Load("good.trc");
        // Going to 0 first makes the move to 1 a real change, whatever position the bad pair left
        // behind.
        panel_.MoveSlider(Slider::AutoPosition, 0);
        panel_.MoveSlider(Slider::AutoPosition, 1);
        // This last sample has a nonzero button code, so ReplayAndFinish's check for held buttons
        // has something to catch.
        ExpectPlaced({7, 8, 1});
        panel_.MoveSlider(Slider::AutoPosition, 0);
        ReplayAndFinish(2);
        EXPECT_EQ(panel_.Errors().size(), errors);
        EXPECT_TRUE(panel_.IsEnabled(Control::Auto));
        EXPECT_TRUE(panel_.IsEnabled(Control::Load));
    }
};

TEST_P(BadFileTest, GivesTheFormatsReadingOrOneClearErrorAndTheWindowStaysUsable) {
    const BadFileCase& c = GetParam();
    // The default pair comes first, so that a refused load has an earlier state to keep. The name
    // is then taken before Load can change it.
    CreateWithDefaultPair(DistinctSamples(3));
    Place("bad.stp", c.step);
    Place("bad.trc", c.trace);
    const std::string trace_name_before = engine_->TraceFileName();
    Load("bad.trc");
    switch (c.outcome) {
        case Outcome::kStepFileRefused: ExpectStepFileRefused(c, trace_name_before); break;
        case Outcome::kTraceFileRefused: ExpectTraceFileRefused(c); break;
        case Outcome::kRead: ExpectRead(c); break;
    }
    // Runs even if a fatal check above failed, since an ASSERT returns only from the helper it
    // stands in.
    ExpectUsable();
}

// The count may have blanks, tabs and empty lines around it, which the trace format refuses.
// Numbers just outside 32 bits must be judged by their real value: wrapped, 2147483648 would turn
// negative and -2147483649 positive, and each would get the wrong message. In
// CountFarAboveTheLines only two lines exist, so positions 2 and 999,999 preview as 0,0 while 0
// and 1 show the file's records.
INSTANTIATE_TEST_SUITE_P(
    StepFiles, BadFileTest,
    ::testing::Values(StepRefused("BinaryGarbage", Bytes("\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01"s),
                                  "does not start with a number"),
                      // The count is the run up to the first control character.
                      Read("NulInTheLine",
                           Bytes("2\0"
                                 "9\r\n"s),
                           kGoodTrace, 2, kGoodPreviews),
                      StepRefused("MillionDigits", Bytes(std::string(1'000'000, '7') + "\r\n"),
                                  "is too long to be a sample count"),
                      StepRefused("JustAboveInt32", Bytes("2147483648\r\n"),
                                  "\"2147483648\" is more than 100000000"),
                      StepRefused("JustBelowInt32", Bytes("-2147483649\r\n"), "\"-2147483649\" is negative"),
                      StepRefused("DoubleMinus", Bytes("--5\r\n"), "\"--5\" is not a number"),
                      StepRefused("PlusSign", Bytes("+2\r\n"), "\"+2\" is not a number"),
                      Read("LeadingBlank", Bytes(" 2\r\n"), kGoodTrace, 2, kGoodPreviews),
                      Read("TrailingBlank", Bytes("2 \r\n"), kGoodTrace, 2, kGoodPreviews),
                      Read("Tabs", Bytes("\t2\t\r\n"), kGoodTrace, 2, kGoodPreviews),
                      Read("EmptyLinesBeforeTheCount", Bytes("\r\n\r\n2\r\n"), kGoodTrace, 2, kGoodPreviews),
                      Read("LfOnly", Bytes("\n2\n"), kGoodTrace, 2, kGoodPreviews),
                      Read("CrOnly", Bytes("\r2\r"), kGoodTrace, 2, kGoodPreviews),
                      Read("CountFarAboveTheLines", Bytes("1000000\r\n"), kGoodTrace, 1'000'000,
                           {{999'999, {0, 0, 0}}, {2, {0, 0, 0}}, {1, {3, 4, 0}}, {0, {1, 2, 0}}}),
                      Read("CountZero", Bytes("0\r\n"), kGoodTrace, 0, {}),
                      StepRefused("CountNegative", Bytes("-2\r\n"), "\"-2\" is negative"),
                      StepRefused("Folder", kFolder, "Is a directory"),
                      StepRefused("Pipe", kPipe, "Not a regular file")),
    [](const ::testing::TestParamInfo<BadFileCase>& info) { return std::string(info.param.name); });

// Line numbers in the expected texts start at 1. Some literals are split because an escape would
// swallow the next character: "\04" is one character of value 4, not a NUL and a 4, and "\x7fE"
// would take the E as a hex digit. Int32Limits shows that both ends of the 32-bit range are still
// read, next to the cases one step beyond them.
INSTANTIATE_TEST_SUITE_P(
    TraceFiles, BadFileTest,
    ::testing::Values(
        TraceRefused("BinaryGarbage",
                     Bytes("\x7f"
                           "ELF\x02\x01\x01\x00\x00\x00\x00"s),
                     "line 1"),
        TraceRefused("NulInALine",
                     Bytes("1,2,0\r\n3,\0"
                           "4,0\r\n"s),
                     "line 2"),
        TraceRefused("MillionDigits", Bytes("1,2,0\r\n" + std::string(1'000'000, '9') + ",4,0\r\n"),
                     "line 2"),
        TraceRefused("XJustAboveInt32", Bytes("2147483648,2,0\r\n3,4,0\r\n"), "line 1"),
        TraceRefused("YJustBelowInt32", Bytes("1,2,0\r\n3,-2147483649,0\r\n"), "line 2"),
        TraceRefused("ButtonsJustAboveInt32", Bytes("1,2,2147483648\r\n3,4,0\r\n"), "line 1"),
        Read("Int32Limits", kGoodStep, Bytes("2147483647,-2147483648,0\r\n-2147483648,2147483647,3\r\n"), 2,
             {{1, {INT32_MIN, INT32_MAX, 3}}, {0, {INT32_MAX, INT32_MIN, 0}}}),
        TraceRefused("DoubleMinus", Bytes("--5,2,0\r\n3,4,0\r\n"), "line 1"),
        TraceRefused("PlusSign", Bytes("1,2,0\r\n+5,4,0\r\n"), "line 2"),
        TraceRefused("LeadingBlank", Bytes(" 5,2,0\r\n3,4,0\r\n"), "line 1"),
        TraceRefused("TrailingBlank", Bytes("1,2,0 \r\n3,4,0\r\n"), "line 1"),
        TraceRefused("Tab", Bytes("1,2,0\r\n3,\t4,0\r\n"), "line 2"),
        TraceRefused("EmptyLineInTheMiddle", Bytes("1,2,0\r\n\r\n3,4,0\r\n"), "line 2", Bytes("3\r\n")),
        Read("LfOnly", kGoodStep, Bytes("1,2,0\n3,4,0\n"), 2, kGoodPreviews),
        Read("CrOnly", kGoodStep, Bytes("1,2,0\r3,4,0\r"), 2, kGoodPreviews),
        TraceRefused("LineBeyondTheLengthLimit", Bytes("1,2,0\r\n" + std::string(kMaxLineLength + 1, '0')),
                     "line 2: the line is longer than"),
        TraceRefused("Folder", kFolder, "Is a directory"), TraceRefused("Pipe", kPipe, "Not a regular file"),
        TraceRefused("Device", kDevice, "Not a regular file"),
        TraceRefused("Missing", kMissing, "No such file or directory")),
    [](const ::testing::TestParamInfo<BadFileCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vellumar::testing
