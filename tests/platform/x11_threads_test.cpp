#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/platform/x11_fixture.h"

namespace vellumar {
namespace {

using X11ThreadsTest = X11Test;

// The recorder's timer thread and the window thread share one desktop and its
// one connection. Xlib before 1.8 does no locking of its own, so only the
// desktop's serialisation keeps their requests and replies apart; a call that
// locked twice would hang here instead.
TEST_F(X11ThreadsTest, TwoThreadsUseOneDesktopAtOnce) {
    constexpr int kRounds = 2000;
    std::atomic<int> bad_reads = 0;
    ASSERT_TRUE(desktop_->SetCursorPos(10, 20));
    std::thread placer([&] {
        for (int i = 0; i < kRounds; ++i) {
            if (!desktop_->SetCursorPos(i % 2 == 0 ? 10 : 900, 20) ||
                desktop_->ScreenWidth() != 1024) {
                ++bad_reads;
            }
        }
    });
    for (int i = 0; i < kRounds; ++i) {
        POINT read;
        const bool got = desktop_->GetCursorPos(read);
        if (!got || !((read.x == 10 || read.x == 900) && read.y == 20) ||
            desktop_->GetAsyncKeyState(VK_LBUTTON) != 0) {
            ++bad_reads;
        }
        desktop_->mouse_event(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE,
                              NormalisePixel(i % 2 == 0 ? 10 : 900, 1024), NormalisePixel(20, 768),
                              0, 0);
    }
    placer.join();
    EXPECT_EQ(bad_reads, 0);
}

}  // namespace
}  // namespace vellumar
