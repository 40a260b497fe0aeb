// Prints how well the program records on headless KWin through the
// project's KWin effect, with a hand of its own (a second fake input) that
// moves the pointer on a fixed schedule: the recorder's samples at 5 and
// 20 ms against the hand's position at each sample's time and the ticks'
// intervals; the delay from a move of the hand to a reading that shows it;
// KWin's CPU time over 5 s with the desktop open and while recording at
// 20 ms, the hand still and moving. bench/kde/run-recording-figures.sh runs
// it in the installed command line's place, which the effect serves.
#include <wayland-client.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string_view>
#include <thread>

#include "fake-input-client-protocol.h"
#include "platform/wayland/kde/kde_desktop.h"
#include "tests/support/recording_figures.h"

namespace {

using namespace std::chrono_literals;
using vellumar::Pixel;
using vellumar::figures::CpuMilliseconds;
using vellumar::figures::Hand;
using vellumar::figures::MoveOnSchedule;

// KWin's fake input on a connection of its own: a second mouse. Its layout
// pixels are the desktop's, the primary output lying at 0,0.
class KwinHand final : public Hand {
public:
    KwinHand() : display_(wl_display_connect(nullptr)) {
        static constexpr wl_registry_listener kListener{&Announced,
                                                        [](void*, wl_registry*, std::uint32_t) {}};
        wl_registry_add_listener(wl_display_get_registry(display_), &kListener, this);
        wl_display_roundtrip(display_);
        org_kde_kwin_fake_input_authenticate(fake_input_, "recording_figures", "the hand");
    }
    ~KwinHand() override { wl_display_disconnect(display_); }
    void Move(Pixel target) override {
        org_kde_kwin_fake_input_pointer_motion_absolute(fake_input_, wl_fixed_from_int(target.x),
                                                        wl_fixed_from_int(target.y));
        wl_display_roundtrip(display_);
    }
    bool Usable() const { return fake_input_ != nullptr; }

private:
    static void Announced(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                          std::uint32_t version) {
        if (std::string_view(interface) == org_kde_kwin_fake_input_interface.name && version >= 4) {
            static_cast<KwinHand*>(data)->fake_input_ = static_cast<org_kde_kwin_fake_input*>(
                wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4));
        }
    }

    wl_display* display_;
    org_kde_kwin_fake_input* fake_input_ = nullptr;
};

// The hand moves every 10 ms while it runs, or stays still.
void KwinCpu(pid_t kwin, Hand* hand, const char* what, const std::function<void()>& during) {
    std::atomic<bool> stop{false};
    std::thread mover([&] {
        if (hand != nullptr) MoveOnSchedule(*hand, 10ms, stop);
    });
    const double before = CpuMilliseconds(kwin);
    during();
    const double used = CpuMilliseconds(kwin) - before;
    stop = true;
    mover.join();
    std::printf("[ figures ] KDE      KWin's CPU in 5 s, %-44s %6.0f ms\n", what, used);
}

}  // namespace

int main() {
    std::string why_not;
    std::unique_ptr<vellumar::KdeDesktop> desktop = vellumar::KdeDesktop::Open(why_not);
    const char* kwin = std::getenv("VELLUMAR_KWIN_PID");
    if (!desktop || kwin == nullptr) {
        std::fprintf(stderr, "recording_figures: %s\n",
                     desktop ? "VELLUMAR_KWIN_PID is not set" : why_not.c_str());
        return 1;
    }
    vellumar::PointerReader* reader = desktop->Reader().reader;
    if (reader == nullptr) {
        std::fprintf(stderr, "recording_figures: %s\n", desktop->Reader().why_not.c_str());
        return 1;
    }
    KwinHand hand;
    if (!hand.Usable()) {
        std::fputs("recording_figures: KWin grants this program no fake input\n", stderr);
        return 1;
    }
    const pid_t kwin_pid = std::atoi(kwin);
    for (Hand* moving : {static_cast<Hand*>(nullptr), static_cast<Hand*>(&hand)}) {
        const std::string still = moving == nullptr ? ", the hand still:" : ", the hand moving:";
        KwinCpu(kwin_pid, moving, ("no watch" + still).c_str(), [] { std::this_thread::sleep_for(5s); });
        KwinCpu(kwin_pid, moving, ("recording at 20 ms" + still).c_str(),
                [&] { vellumar::figures::RecordFor5s(*desktop, 20); });
    }
    for (int interval : {5, 20}) vellumar::figures::RecordingFidelity(*desktop, hand, interval);
    const std::unique_ptr<vellumar::Watch> watch = desktop->StartWatch({});
    vellumar::figures::MoveToReadingDelay(
        *desktop, hand, [&] { return reader->ReadPointer().position; }, "effect");
    return 0;
}
