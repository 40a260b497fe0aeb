#include <string>
#include <vector>

#include "tests/engine/engine_fixture.h"
#include "tests/hardening/heap_counter.h"
#include "trace/trace_error.h"
#include "trace/trace_file_pair.h"

namespace vellumar::testing {
namespace {

constexpr int kSamples = 200'000;
// Room for the test's own work, far below the 2.4 MB the table needs.
constexpr std::size_t kHeadroom = std::size_t{256} << 10;

// Memory running out while a replay reads its table, as under ulimit -v or in
// the 32-bit Windows program on a long recording.
class OutOfMemoryTest : public EngineTest {
protected:
    void TearDown() override { LimitHeap(0); }
    void LimitToNowPlusHeadroom() { LimitHeap(CurrentHeapUse().live + kHeadroom); }
};

TEST_F(OutOfMemoryTest, ReadingTheTableSaysSoInWords) {
    WritePairFiles("long", DistinctSamples(kSamples));
    LimitToNowPlusHeadroom();
    try {
        (void)ReadPlayTable("long.trc", kSamples);
        FAIL() << "the table fitted";
    } catch (const TraceError& error) {
        LimitHeap(0);
        const std::string message = error.what();
        EXPECT_EQ(message.rfind("Not enough memory to replay 200,000 samples: ", 0), 0U) << message;
        EXPECT_NE(message.find("long.trc"), std::string::npos) << message;
    }
}

TEST_F(OutOfMemoryTest, AutoShowsOneSentenceAndLeavesTheWindowAsItWas) {
    CreateWithDefaultPair(DistinctSamples(kSamples));
    panel_.MoveSlider(Slider::AutoPosition, 7);
    const auto enabled = panel_.EnabledControls();
    const int progress = panel_.ProgressPosition();
    const int progress_max = panel_.ProgressMax();
    LimitToNowPlusHeadroom();
    engine_->AutoClick();
    LimitHeap(0);
    ASSERT_EQ(panel_.Errors().size(), 1U);
    EXPECT_EQ(panel_.Errors()[0].rfind("Not enough memory to replay 200,000 samples: ", 0), 0U)
        << panel_.Errors()[0];
    EXPECT_EQ(panel_.EnabledControls(), enabled);
    EXPECT_EQ(panel_.ProgressPosition(), progress);
    EXPECT_EQ(panel_.ProgressMax(), progress_max);
    EXPECT_EQ(timers_.RunningCount(), 0U);
    EXPECT_TRUE(MouseEvents().empty());
}

}  // namespace
}  // namespace vellumar::testing
