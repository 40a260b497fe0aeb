#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/panel_layout.h"
#include "platform/simulated/simulated_desktop.h"
#include "tests/engine/stepped_timer_service.h"
#include "tests/support/working_folder.h"

// Both bring in windows.h, so they come last.
#include "app_win32/child_windows.h"
#include "app_win32/main_window.h"

namespace vellumar::testing {

struct Box {
    int left, top, width, height;
    friend bool operator==(const Box&, const Box&) = default;
};

void PrintTo(const Box& box, std::ostream* out);

// The Win32 window on the simulated desktop with timers stepped by the test,
// run under Wine on a throwaway X server. Its parts are read back from the
// real child windows.
class Win32WindowTest : public ::testing::Test {
protected:
    ~Win32WindowTest() override;

    void Create();
    // The default pair of count samples at (i, 2 i), then the window.
    void CreateWithDefaultPair(int count);

    // The window thread's messages so far; the quit a closed window posts is
    // for the program's loop, not the test's.
    static void Pump();
    // The window thread's messages for the given time, timers' included.
    static void PumpFor(DWORD milliseconds);

    HWND Child(Part part) const { return ::GetDlgItem(form_->Handle(), ChildId(part)); }
    Box BoxOf(HWND child) const;
    static std::string TextOf(HWND window);
    std::string StatusText() const;
    // The click of a button as its notification reaches the window.
    void Click(Part part);
    void Scroll(Part part, int request);
    SCROLLINFO Shown(Part part) const;
    std::vector<DesktopAction> Placements() const;

    WorkingFolder working_folder_{"vellumar-window-"};
    SimulatedDesktop desktop_{1024, 768};
    SteppedTimerService timers_;
    std::unique_ptr<TForm1> form_;
};

}  // namespace vellumar::testing
