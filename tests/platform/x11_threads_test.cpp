#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/platform/x11_fixture.h"

namespace vellumar::testing {
namespace {

using X11ThreadsTest = X11Test;

// The recorder's timer thread and the window thread share one desktop and its
// one connection. Xlib before 1.8 does no locking of its own, so only the
// desktop's serialisation keeps their requests and replies apart; a call that
// locked twice would hang here instead.
TEST_F(X11ThreadsTest, TwoThreadsUseOneDesktopAtOnce) {
    constexpr int kRounds = 2000;
    std::atomic<int> bad_reads = 0;
    ASSERT_TRUE(desktop_->PlacePointer({10, 20}));
    std::thread placer([&] {
        for (int i = 0; i < kRounds; ++i) {
            if (!desktop_->PlacePointer({i % 2 == 0 ? 10 : 900, 20}) ||
                desktop_->PrimaryScreen() != ScreenSize{1024, 768} || desktop_->KeyDown(Key::Shift)) {
                ++bad_reads;
            }
        }
    });
    for (int i = 0; i < kRounds; ++i) {
        const PointerReading read = desktop_->ReadPointer();
        const bool at_a_target = read.position == Pixel{10, 20} || read.position == Pixel{900, 20};
        if (!at_a_target || read.left || read.right || desktop_->KeyDown(Key::Escape) ||
            !desktop_->Inject({Pixel{i % 2 == 0 ? 10 : 900, 20}}).ok()) {
            ++bad_reads;
        }
    }
    placer.join();
    EXPECT_EQ(bad_reads, 0);
}

}  // namespace
}  // namespace vellumar::testing
