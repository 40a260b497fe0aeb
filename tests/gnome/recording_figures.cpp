// Prints how well the program records, run on a throwaway desktop by
// scripts/test-gnome.sh, with a hand of its own that moves the pointer on a
// fixed schedule:
//   recording_figures gnome   on headless GNOME Shell with the extension
//                             (a remote-desktop session is the hand), or on a
//                             bare mutter, where only the screen cast follows
//                             the pointer;
//   recording_figures x11     on Xvfb (XTest is the hand), the reference.
// Figures: the recorder's samples at 5 and 20 ms against the hand's position
// at each sample's time (exact, one move late, other) and the ticks'
// intervals; the delay from a move of the hand to a reading that shows it;
// the CPU time of the program and of the compositor (and of its main thread
// apart, where GNOME Shell runs the extension) while recording at 20 and
// 5 ms (where the screen cast is the only way, while following the pointer
// through it), beside the desktop open, and the hand moving before the
// program opens its desktop.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/recorder.h"
#include "platform/desktop_factory.h"
#include "platform/wayland/gnome/gnome_desktop.h"
#include "platform/wayland/gnome/mutter_session.h"
#include "dbus/bus.h"
#include "tests/support/recording_figures.h"
#include "timer/posix/posix_timer_service.h"

namespace {

using namespace std::chrono_literals;
using vellumar::Pixel;
using vellumar::figures::Clock;
using vellumar::figures::CpuMilliseconds;
using vellumar::figures::Hand;
using vellumar::figures::MoveOnSchedule;
using vellumar::figures::RecordingFidelity;

class GnomeHand final : public Hand {
public:
    GnomeHand() : bus_(vellumar::dbus::Bus::OpenSession()), session_(*bus_) {}
    void Move(Pixel target) override { session_.MovePointer(target.x, target.y); }
    // The Shell's main loop takes calls in their order: once it answers this
    // one it has passed the move on to mutter's input thread.
    void AwaitTaken() override {
        (void)bus_->Uint32Property("org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop",
                                   "org.gnome.Mutter.RemoteDesktop", "SupportedDeviceTypes",
                                   "GNOME's remote desktop (mutter) did not answer");
    }

private:
    std::unique_ptr<vellumar::dbus::Bus> bus_;
    vellumar::gnome::MutterSession session_;
};

class XHand final : public Hand {
public:
    XHand() : display_(XOpenDisplay(nullptr)) {}
    ~XHand() override { XCloseDisplay(display_); }
    void Move(Pixel target) override {
        XTestFakeMotionEvent(display_, -1, target.x, target.y, CurrentTime);
        XSync(display_, False);
    }

private:
    Display* display_;
};

// The pointer's position as the program can read it now: through the
// desktop's reading, or on GNOME without the extension the screen cast's.
std::function<std::optional<Pixel>()> PositionSource(vellumar::Desktop& desktop) {
    if (vellumar::PointerReader* reader = desktop.Reader().reader)
        return [reader] { return reader->ReadPointer().position; };
    auto* gnome = dynamic_cast<vellumar::GnomeDesktop*>(&desktop);
    return [gnome] { return gnome->CursorPosition(); };
}

const char* SourceName(vellumar::Desktop& desktop) {
    if (desktop.Name() != "GNOME") return "reading";
    return desktop.Reader().reader != nullptr ? "extension" : "screen cast";
}

// The compositor's process as with-headless-mutter.sh tells it; 0 on X11.
pid_t CompositorPid() {
    const char* pid = std::getenv("VELLUMAR_MUTTER_PID");
    return pid != nullptr ? static_cast<pid_t>(std::atoi(pid)) : 0;
}

// The run time of a process's main thread, in milliseconds: where the
// Shell's main loop runs the extension, apart from the threads of its
// software renderer.
double MainThreadMilliseconds(pid_t pid) {
    std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
    double nanoseconds = 0;
    schedstat >> nanoseconds;
    return nanoseconds / 1e6;
}

// The hand moves every 10 ms while it runs, or stays still.
void Cpu(const char* desktop_name, Hand* hand, const std::string& what, const std::function<void()>& during) {
    const pid_t compositor = CompositorPid();
    std::atomic<bool> stop{false};
    std::thread mover([&] {
        if (hand != nullptr) MoveOnSchedule(*hand, 10ms, stop);
    });
    const double program_before = CpuMilliseconds(getpid());
    const double compositor_before = compositor != 0 ? CpuMilliseconds(compositor) : 0;
    const double main_before = compositor != 0 ? MainThreadMilliseconds(compositor) : 0;
    during();
    const double program = CpuMilliseconds(getpid()) - program_before;
    const double compositor_used = compositor != 0 ? CpuMilliseconds(compositor) - compositor_before : 0;
    const double main_used = compositor != 0 ? MainThreadMilliseconds(compositor) - main_before : 0;
    stop = true;
    mover.join();
    std::printf(
        "[ figures ] %-8s CPU in 5 s, %-60s program (hand included) %6.0f ms, compositor %6.0f ms (main "
        "thread "
        "%6.0f ms)\n",
        desktop_name, what.c_str(), program, compositor_used, main_used);
}

}  // namespace

int main(int argc, char* argv[]) {
    const std::string name = argc > 1 ? argv[1] : "gnome";
    std::unique_ptr<Hand> hand;
    if (name == "x11") {
        hand = std::make_unique<XHand>();
    } else {
        hand = std::make_unique<GnomeHand>();
    }
    const auto idle = [] { std::this_thread::sleep_for(5s); };
    // The compositor's own cost of the moving pointer, before the program
    // opens its desktop (and on GNOME its stream of the monitor).
    const char* desktop_name = name == "x11" ? "X11" : "GNOME";
    Cpu(desktop_name, hand.get(), "the desktop not open, the hand moving:", idle);
    vellumar::DesktopOpening opening = vellumar::OpenDesktop(name);
    if (!opening.desktop) {
        std::fprintf(stderr, "recording_figures: %s\n", opening.explanation.c_str());
        return 1;
    }
    vellumar::Desktop& desktop = *opening.desktop;
    const auto record = [&](int interval_ms) {
        return [&desktop, interval_ms] { vellumar::figures::RecordFor5s(desktop, interval_ms); };
    };
    const auto follow_stream = [position = PositionSource(desktop)] {
        const auto end = Clock::now() + 5s;
        for (auto next = Clock::now(); next < end; next += 5ms) {
            (void)position();
            std::this_thread::sleep_until(next);
        }
    };
    const bool reads = desktop.Reader().reader != nullptr;
    for (Hand* moving : {static_cast<Hand*>(nullptr), hand.get()}) {
        const std::string still = moving == nullptr ? ", the hand still:" : ", the hand moving:";
        Cpu(desktop_name, moving, "the desktop open" + still, idle);
        if (reads) {
            Cpu(desktop_name, moving, "recording at 20 ms" + still, record(20));
            Cpu(desktop_name, moving, "recording at 5 ms" + still, record(5));
        } else {
            Cpu(desktop_name, moving, "following the screen cast's cursor every 5 ms" + still, follow_stream);
        }
    }
    if (reads) {
        for (int interval : {5, 20}) RecordingFidelity(desktop, *hand, interval);
    }
    vellumar::figures::MoveToReadingDelay(desktop, *hand, PositionSource(desktop), SourceName(desktop));
    return 0;
}
