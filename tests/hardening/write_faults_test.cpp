#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/engine/engine_fixture.h"
#include "tests/hardening/fault_tools.h"

namespace vellumar::testing {
namespace {

namespace fs = std::filesystem;

enum class Fault {
    kFolderRemoved,  // the folder the pair goes to is gone
    kSizeLimit,      // a write fails half-way (file size limit)
    kFullDisk,       // a write fails half-way (a tmpfs with no page left)
    kDeviceAtTrace,  // the trace file's name leads to /dev/full
    kDeviceAtStep,   // the step file's name does
};

struct WriteFaultCase {
    const char* name;
    Fault fault;
    int samples;
    // Which file of the pair the fault hits: the trace file, or only the step file.
    bool step_file_fails;
    std::string reason;

    friend void PrintTo(const WriteFaultCase& c, std::ostream* out) { *out << c.name; }
};

const std::vector<WriteFaultCase> kWriteFaults{
    {"FolderRemoved", Fault::kFolderRemoved, 20, false, "No such file"},
    {"TraceFileTooLarge", Fault::kSizeLimit, 2000, false, "File too large"},
    // No sample: the trace file is empty and only the step file exceeds the limit.
    {"StepFileTooLarge", Fault::kSizeLimit, 0, true, "File too large"},
    {"TraceFileOnAFullDisk", Fault::kFullDisk, 2000, false, "No space left"},
    // Room for the new trace file, none left for its step file.
    {"StepFileOnAFullDisk", Fault::kFullDisk, 2000, true, "No space left"},
    {"DeviceAtTheTraceFile", Fault::kDeviceAtTrace, 20, false, "Not a regular file"},
    {"DeviceAtTheStepFile", Fault::kDeviceAtStep, 20, true, "Not a regular file"},
};

std::string CaseName(const ::testing::TestParamInfo<WriteFaultCase>& info) { return info.param.name; }

// The pair to protect lives in disk_, a folder of its own (or a tmpfs mounted
// there): the working folder for Stop, the chosen folder for Save.
class WriteFaultTest : public EngineTest, public ::testing::WithParamInterface<WriteFaultCase> {
protected:
    WriteFaultTest() : disk_(folder_ / "disk"), elsewhere_(folder_ / "elsewhere") {
        fs::create_directory(elsewhere_);
        const WriteFaultCase& c = GetParam();
        if (c.fault == Fault::kFullDisk) {
            tmpfs_ = std::make_unique<Tmpfs>(disk_, 64 * 1024);
        } else {
            fs::create_directory(disk_);
        }
    }

    ~WriteFaultTest() override {
        fs::current_path(folder_);
        tmpfs_.reset();
    }

    // Samples with every button code, on lines of one length.
    static std::vector<TracePoint> Samples(int count) {
        std::vector<TracePoint> samples;
        for (int i = 0; i < count; ++i) samples.push_back({100 + i % 900, 200 + i % 700, (i / 50) % 4});
        return samples;
    }

    // Sets up the fault on disk_, where base + ".trc" / ".stp" are about to be
    // written with this trace file text. Returns the limit to hold while writing.
    std::optional<FileSizeLimit> ArmFault(const std::string& base, const std::string& new_trace) {
        const WriteFaultCase& c = GetParam();
        const std::size_t trace_pages = (new_trace.size() + Tmpfs::kPageSize - 1) / Tmpfs::kPageSize;
        switch (c.fault) {
            case Fault::kFolderRemoved: fs::remove_all(disk_); break;
            case Fault::kSizeLimit:
                return std::optional<FileSizeLimit>(std::in_place, c.step_file_fails ? 1 : 4096);
            case Fault::kFullDisk:
                tmpfs_->LeaveFreePages("filler", c.step_file_fails ? trace_pages : trace_pages - 1);
                break;
            case Fault::kDeviceAtTrace:
                fs::remove(disk_ / (base + ".trc"));
                fs::create_symlink("/dev/full", disk_ / (base + ".trc"));
                break;
            case Fault::kDeviceAtStep:
                fs::remove(disk_ / (base + ".stp"));
                fs::create_symlink("/dev/full", disk_ / (base + ".stp"));
                break;
        }
        return std::nullopt;
    }

    // Why this case cannot run here, if it cannot.
    std::optional<std::string> Unavailable() const {
        if (tmpfs_ && !tmpfs_->Mounted()) return "no tmpfs can be mounted here: " + tmpfs_->Error();
        return std::nullopt;
    }

    // One error naming the file the fault hit, the recording still in memory
    // and offered to Save, and the pair that was on disk exactly as it was.
    void ExpectReportedAndNothingLost(const std::string& failed_file, std::uint32_t recorded,
                                      const std::map<std::string, std::string>& disk_before) {
        const WriteFaultCase& c = GetParam();
        ASSERT_EQ(panel_.Errors().size(), 1U);
        EXPECT_TRUE(MentionsIgnoringCase(panel_.Errors()[0], failed_file)) << panel_.Errors()[0];
        EXPECT_TRUE(MentionsIgnoringCase(panel_.Errors()[0], c.reason)) << panel_.Errors()[0];
        EXPECT_EQ(engine_->Recording().Count(), recorded);
        EXPECT_EQ(engine_->StepCount(), recorded);
        EXPECT_TRUE(panel_.IsEnabled(Control::Save));
        EXPECT_TRUE(panel_.IsEnabled(Control::Start));
        EXPECT_EQ(timers_.RunningCount(), 0U);
        if (c.fault != Fault::kFolderRemoved) {
            EXPECT_EQ(FolderContents(disk_), disk_before);
        }
    }

    void ExpectSavedElsewhere(const std::vector<TracePoint>& samples) {
        const std::string chosen = (elsewhere_ / "rescued.trc").string();
        panel_.AnswerSaveDialog(chosen);
        engine_->SaveClick();
        EXPECT_EQ(panel_.Errors().size(), 1U) << ::testing::PrintToString(panel_.Errors());
        EXPECT_EQ(ReadFile((elsewhere_ / "rescued.trc").string()), TraceText(samples));
        EXPECT_EQ(ReadFile((elsewhere_ / "rescued.stp").string()), std::to_string(samples.size()) + "\r\n");
        EXPECT_EQ(panel_.Status(), chosen);
        EXPECT_FALSE(panel_.IsEnabled(Control::Save));
    }

    fs::path disk_;
    fs::path elsewhere_;
    std::unique_ptr<Tmpfs> tmpfs_;
};

using StopFaultTest = WriteFaultTest;

TEST_P(StopFaultTest, ErrorIsShownAndNeitherTheRecordingNorThePreviousPairIsLost) {
    if (const auto why = Unavailable()) GTEST_SKIP() << *why;
    const WriteFaultCase& c = GetParam();
    fs::current_path(disk_);
    CreateWithDefaultPair(DistinctSamples(3));
    const auto samples = Samples(c.samples);
    StartAndTick(samples);
    std::optional<FileSizeLimit> limit = ArmFault("default", TraceText(samples));
    const auto disk_before =
        c.fault == Fault::kFolderRemoved ? std::map<std::string, std::string>{} : FolderContents(disk_);

    engine_->StopClick();
    limit.reset();
    ExpectReportedAndNothingLost(c.step_file_fails ? "default.stp" : "default.trc",
                                 static_cast<std::uint32_t>(c.samples), disk_before);
    if (HasFatalFailure()) return;
    EXPECT_FALSE(panel_.IsEnabled(Control::Stop));
    ExpectSavedElsewhere(samples);
    if (c.fault == Fault::kFolderRemoved || c.fault == Fault::kDeviceAtTrace ||
        c.fault == Fault::kDeviceAtStep) {
        return;
    }
    // The previous pair is whole and matching, so it still loads and replays.
    panel_.AnswerOpenDialog("default.trc");
    engine_->LoadClick();
    EXPECT_EQ(engine_->StepCount(), 3U);
    engine_->AutoClick();
    Tick(4);
    EXPECT_EQ(MouseEvents().size(), 4U);
    EXPECT_EQ(panel_.Errors().size(), 1U) << ::testing::PrintToString(panel_.Errors());
}

INSTANTIATE_TEST_SUITE_P(Faults, StopFaultTest, ::testing::ValuesIn(kWriteFaults), CaseName);

using SaveFaultTest = WriteFaultTest;

TEST_P(SaveFaultTest, ErrorIsShownTheRecordingStaysSavableAndTheOldPairIsUnchanged) {
    if (const auto why = Unavailable()) GTEST_SKIP() << *why;
    const WriteFaultCase& c = GetParam();
    Create();
    const auto samples = Samples(c.samples);
    Record(samples);
    WritePairFiles((disk_ / "run").string(), DistinctSamples(3));
    std::optional<FileSizeLimit> limit = ArmFault("run", TraceText(samples));
    const auto disk_before =
        c.fault == Fault::kFolderRemoved ? std::map<std::string, std::string>{} : FolderContents(disk_);
    const std::string status = panel_.Status();

    panel_.AnswerSaveDialog((disk_ / "run.trc").string());
    engine_->SaveClick();
    limit.reset();
    ExpectReportedAndNothingLost(c.step_file_fails ? "run.stp" : "run.trc",
                                 static_cast<std::uint32_t>(c.samples), disk_before);
    if (HasFatalFailure()) return;
    EXPECT_EQ(panel_.Status(), status) << "a failed Save shows no name";
    EXPECT_EQ(ReadFile("default.trc"), TraceText(samples)) << "Stop's pair is not touched";
    ExpectSavedElsewhere(samples);
}

INSTANTIATE_TEST_SUITE_P(Faults, SaveFaultTest, ::testing::ValuesIn(kWriteFaults), CaseName);

}  // namespace
}  // namespace vellumar::testing
