#include "platform/wayland/common/held_buttons_news.h"

#include <linux/input-event-codes.h>
#include <time.h>
#include <wayland-client.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/held_buttons_guardian.h"
#include "platform/wayland/common/display_io.h"

namespace vellumar::wayland {

namespace {

// Long enough for an application to take a new pointer the seat announced.
constexpr std::chrono::milliseconds kPointerAnnounced{200};

bool ButtonsChange(const PointerEvent& event) {
    return event.left != ButtonAction::Keep || event.right != ButtonAction::Keep;
}

}  // namespace

GuardianNews::GuardianNews(std::string_view desktop) : desktop_(desktop) {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    if (name != nullptr) address_ = name;
}

void GuardianNews::Before(const PointerEvent& event, bool left_held, bool right_held) const {
    if (ButtonsChange(event)) {
        Tell(left_held || event.left == ButtonAction::Press,
             right_held || event.right == ButtonAction::Press);
    }
}

void GuardianNews::After(const PointerEvent& event, bool left_held, bool right_held, bool sent) const {
    if (ButtonsChange(event) && sent) Tell(left_held, right_held);
}

void GuardianNews::NothingHeld() const { Tell(false, false); }

void GuardianNews::Tell(bool left, bool right) const {
    std::vector<unsigned char> buttons;
    if (left) buttons.push_back(BTN_LEFT - BTN_MOUSE);
    if (right) buttons.push_back(BTN_RIGHT - BTN_MOUSE);
    TellGuardianHeld(desktop_, address_, buttons);
}

std::uint32_t ButtonCode(unsigned char told) { return BTN_MOUSE + told; }

std::uint32_t EventMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1'000'000);
}

void LetApplicationsTakeThePointer(wl_display* display) {
    RoundTrip(display, kGuardianAnswerTimeout);
    std::this_thread::sleep_for(kPointerAnnounced);
}

}  // namespace vellumar::wayland
