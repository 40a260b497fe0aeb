// Prints what a replay tick costs on GNOME, run on a headless mutter with
// with-headless-mutter.sh:
//  - the time one Inject takes (a motion; a motion with a button change),
//    beside a D-Bus round trip to mutter, which every event would cost if it
//    waited for mutter's answer;
//  - how long after the Inject the window sees the motion, and the stream
//    reports it (the safety stop's and the preview's delay);
//  - how late 5 ms replay ticks end, tick included, beside ticks that do
//    nothing (the timer's own lateness).
#include <systemd/sd-bus.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/wayland/gnome/gnome_desktop.h"
#include "tests/gnome/pointer_log_window.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using vellumar::ButtonAction;
using vellumar::Pixel;
using vellumar::PointerEvent;

double Microseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::micro>(duration).count();
}

void Print(const char* what, std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    const auto at = [&](double share) {
        return samples[static_cast<std::size_t>(share * (samples.size() - 1))];
    };
    std::printf("[ figures ] %-44s n=%-5zu p50 %8.1f us  p99 %8.1f us  max %8.1f us\n", what, samples.size(),
                at(0.5), at(0.99), samples.back());
}

std::vector<double> Timed(int count, const std::function<void(int)>& run) {
    std::vector<double> samples;
    for (int index = 0; index < count; ++index) {
        const auto start = Clock::now();
        run(index);
        samples.push_back(Microseconds(Clock::now() - start));
        std::this_thread::sleep_for(2ms);
    }
    return samples;
}

Pixel Along(int index) { return Pixel{100 + (index * 7) % 800, 100 + (index * 3) % 500}; }

void Check(const vellumar::InjectionResult& result) {
    if (!result.ok()) {
        std::fprintf(stderr, "injection_figures: %s\n", result.failure.c_str());
        std::exit(1);
    }
}

}  // namespace

int main() {
    vellumar::testing::PointerLogWindow window;
    std::string why_not;
    const auto desktop = vellumar::GnomeDesktop::Open(why_not);
    if (desktop == nullptr) {
        std::fprintf(stderr, "injection_figures: %s\n", why_not.c_str());
        return 1;
    }
    // As the tests do: until the window sees the pointer where it was put.
    for (int attempt = 0; attempt < 30; ++attempt) {
        const Pixel nudge{2 + attempt % 2, 3};
        desktop->PlacePointer(nudge);
        if (window.AwaitAt(nudge, 100ms)) break;
    }

    Print("Inject, a motion",
          Timed(1000, [&](int index) { Check(desktop->Inject(PointerEvent{Along(index)})); }));
    Print("Inject, a motion and a button change", Timed(1000, [&](int index) {
              const ButtonAction left = index % 2 == 0 ? ButtonAction::Press : ButtonAction::Release;
              Check(desktop->Inject(PointerEvent{Along(index), left}));
          }));
    sd_bus* bus = nullptr;
    if (sd_bus_open_user(&bus) >= 0) {
        Print("reference: a D-Bus round trip to mutter", Timed(1000, [&](int) {
                  sd_bus_message* reply = nullptr;
                  sd_bus_call_method(bus, "org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop",
                                     "org.freedesktop.DBus.Peer", "Ping", nullptr, &reply, "");
                  sd_bus_message_unref(reply);
              }));
        sd_bus_flush_close_unref(bus);
    }

    // Each target differs from the one before, so each shows as a motion.
    const auto target_at = [](int index) { return Pixel{200 + index % 2 * 300 + index, 300}; };
    std::vector<double> seen;
    for (int index = 0; index < 200; ++index) {
        const std::size_t from = window.Count();
        const auto start = Clock::now();
        Check(desktop->Inject(PointerEvent{target_at(index)}));
        if (window.Await(vellumar::testing::PointerSeen{"motion", "", target_at(index)}, 1s, from)) {
            seen.push_back(Microseconds(Clock::now() - start));
        }
        std::this_thread::sleep_for(20ms);
    }
    Print("Inject to the window's motion (upper bound)", seen);
    std::vector<double> reported;
    for (int index = 0; index < 200; ++index) {
        const auto start = Clock::now();
        Check(desktop->Inject(PointerEvent{target_at(index)}));
        while (Clock::now() - start < 1s && desktop->CursorPosition() != target_at(index)) {
            std::this_thread::sleep_for(200us);
        }
        if (desktop->CursorPosition() == target_at(index))
            reported.push_back(Microseconds(Clock::now() - start));
        std::this_thread::sleep_for(20ms);
    }
    Print("Inject to the stream's cursor report", reported);

    const auto ticks = [&](const std::function<void(int)>& tick) {
        std::vector<double> late;
        auto deadline = Clock::now();
        for (int index = 0; index < 1000; ++index) {
            deadline += 5ms;
            std::this_thread::sleep_until(deadline);
            tick(index);
            late.push_back(Microseconds(Clock::now() - deadline));
        }
        return late;
    };
    Print("5 ms replay tick, end after its deadline",
          ticks([&](int index) { Check(desktop->Inject(PointerEvent{Along(index)})); }));
    Print("reference: 5 ms tick doing nothing", ticks([](int) {}));
    Check(desktop->Inject(PointerEvent{std::nullopt, ButtonAction::Release, ButtonAction::Release}));
    return 0;
}
