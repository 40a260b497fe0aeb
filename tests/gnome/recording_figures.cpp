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
// the CPU time of the program and of the compositor while recording at 5 ms
// (where the screen cast is the only way, while following the pointer
// through it), beside the desktop open and the hand moving alone.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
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

// The compositor's process, as the bus daemon knows the owner of its remote
// desktop; 0 on X11.
pid_t CompositorPid(vellumar::Desktop& desktop) {
    if (desktop.Name() != "GNOME") return 0;
    auto bus = vellumar::dbus::Bus::OpenSession();
    auto call = bus->NewCall("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                             "GetConnectionUnixProcessID");
    sd_bus_message_append(call.get(), "s", "org.gnome.Mutter.RemoteDesktop");
    auto reply = bus->Call(call, 2s, "The bus daemon did not tell the compositor's process");
    std::uint32_t pid = 0;
    sd_bus_message_read(reply.get(), "u", &pid);
    return static_cast<pid_t>(pid);
}

// The hand moves every 10 ms while it runs, or stays still.
void Cpu(vellumar::Desktop& desktop, Hand* hand, const char* what, const std::function<void()>& during) {
    const pid_t compositor = CompositorPid(desktop);
    std::atomic<bool> stop{false};
    std::thread mover([&] {
        if (hand != nullptr) MoveOnSchedule(*hand, 10ms, stop);
    });
    const double program_before = CpuMilliseconds(getpid());
    const double compositor_before = compositor != 0 ? CpuMilliseconds(compositor) : 0;
    during();
    const double program = CpuMilliseconds(getpid()) - program_before;
    const double compositor_used = compositor != 0 ? CpuMilliseconds(compositor) - compositor_before : 0;
    stop = true;
    mover.join();
    std::printf("[ figures ] %-8s CPU in 5 s, %-60s program (hand included) %6.0f ms, compositor %6.0f ms\n",
                desktop.Name().c_str(), what, program, compositor_used);
}

}  // namespace

int main(int argc, char* argv[]) {
    const std::string name = argc > 1 ? argv[1] : "gnome";
    vellumar::DesktopOpening opening = vellumar::OpenDesktop(name);
    if (!opening.desktop) {
        std::fprintf(stderr, "recording_figures: %s\n", opening.explanation.c_str());
        return 1;
    }
    vellumar::Desktop& desktop = *opening.desktop;
    std::unique_ptr<Hand> hand;
    if (name == "x11") {
        hand = std::make_unique<XHand>();
    } else {
        hand = std::make_unique<GnomeHand>();
    }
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
    const auto idle = [] { std::this_thread::sleep_for(5s); };
    const bool reads = desktop.Reader().reader != nullptr;
    for (Hand* moving : {static_cast<Hand*>(nullptr), hand.get()}) {
        const std::string still = moving == nullptr ? ", the hand still:" : ", the hand moving:";
        Cpu(desktop, moving, ("the desktop open" + still).c_str(), idle);
        if (reads) {
            Cpu(desktop, moving, ("recording at 20 ms" + still).c_str(), record(20));
            Cpu(desktop, moving, ("recording at 5 ms" + still).c_str(), record(5));
        } else {
            Cpu(desktop, moving, ("following the screen cast's cursor every 5 ms" + still).c_str(),
                follow_stream);
        }
    }
    if (reads) {
        for (int interval : {5, 20}) RecordingFidelity(desktop, *hand, interval);
    }
    vellumar::figures::MoveToReadingDelay(desktop, *hand, PositionSource(desktop), SourceName(desktop));
    return 0;
}
