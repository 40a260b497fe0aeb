#include "platform/wayland/wlroots/wlroots_desktop.h"

#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include <chrono>

#include "platform/wayland/common/display_io.h"
#include "platform/wayland/common/held_buttons_news.h"
#include "platform/wayland/common/layout_geometry.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace vellumar {

namespace {

// Long enough for a compositor under load, short enough that a hung one does
// not hang a replay tick for long.
constexpr std::chrono::milliseconds kSendTimeout{1000};

// How messages name the compositor.
constexpr const char* kCompositor = "the Wayland compositor";

}  // namespace

WlrootsDesktop::WlrootsDesktop(wl_display* display, std::unique_ptr<wlroots::RegistryGlobals> globals)
    : display_(display),
      globals_(std::move(globals)),
      pointer_(zwlr_virtual_pointer_manager_v1_create_virtual_pointer(globals_->PointerManager(),
                                                                      globals_->Seat())) {
    // Sent now so the seat has its pointer well before the first move (an
    // application takes a new pointer only after the seat announces it). A
    // failure shows in the next call, which finds the connection broken.
    wayland::Flush(display_, kSendTimeout);
}

WlrootsDesktop::~WlrootsDesktop() {
    std::lock_guard lock(mutex_);
    if (left_held_) {
        Press(BTN_LEFT, ButtonAction::Release, left_held_);
    }
    if (right_held_) {
        Press(BTN_RIGHT, ButtonAction::Release, right_held_);
    }
    zwlr_virtual_pointer_v1_destroy(pointer_);
    // A compositor drops the requests it has not read when the connection
    // closes, so the releases must be answered before it does; the guardian
    // releases them again where they were not.
    if (wayland::RoundTrip(display_, kSendTimeout)) guardian_.NothingHeld();
    globals_.reset();
    wl_display_disconnect(display_);
}

DesktopAbilities WlrootsDesktop::Abilities() const {
    return DesktopAbilities{
        .reads_keys = false, .watches_escape = false, .drops_release_of_up_button = false};
}

bool WlrootsDesktop::PlacePointer(Pixel target) {
    std::lock_guard lock(mutex_);
    std::string failure = TakeEvents();
    if (failure.empty()) {
        failure = Move(target);
    }
    return failure.empty() && Send().empty();
}

InjectionResult WlrootsDesktop::Inject(const PointerEvent& event) {
    std::lock_guard lock(mutex_);
    std::string failure = TakeEvents();
    if (failure.empty() && event.move_to) {
        failure = Move(*event.move_to);
    }
    if (failure.empty()) {
        // The guardian hears of a press before it goes out, of a release once
        // it has (docs/behaviour.md, "What a killed program leaves held").
        guardian_.Before(event, left_held_, right_held_);
        Press(BTN_LEFT, event.left, left_held_);
        Press(BTN_RIGHT, event.right, right_held_);
        failure = Send();
        guardian_.After(event, left_held_, right_held_, failure.empty());
    }
    return InjectionResult{failure};
}

InjectionResult WlrootsDesktop::ConfirmInjected() {
    std::lock_guard lock(mutex_);
    std::string failure = wayland::ConfirmTaken(display_, kSendTimeout, kCompositor,
                                                left_held_ || right_held_ || release_unconfirmed_);
    if (failure.empty()) release_unconfirmed_ = false;
    return {failure};
}

ScreenSize WlrootsDesktop::PrimaryScreen() {
    std::lock_guard lock(mutex_);
    TakeEvents();
    const std::optional<wayland::OutputBox> primary = wayland::PrimaryOutput(globals_->Outputs().Boxes());
    return primary ? ScreenSize{primary->width, primary->height} : ScreenSize{};
}

std::string WlrootsDesktop::TakeEvents() {
    return wayland::TakeEventsWithOutputPlaces(
        display_, [this] { return globals_->OutputsAnnounced(); }, kSendTimeout, kCompositor);
}

std::string WlrootsDesktop::Move(Pixel target) {
    const std::vector<wayland::OutputBox> outputs = globals_->Outputs().Boxes();
    const std::optional<wayland::AbsoluteMotion> motion = wayland::MotionToPixel(target, outputs);
    if (!motion) {
        return outputs.empty() ? "The Wayland compositor reports no outputs to move the pointer on."
                               : "The outputs span more pixels than a virtual pointer can address.";
    }
    zwlr_virtual_pointer_v1_motion_absolute(pointer_, wayland::EventMilliseconds(), motion->x, motion->y,
                                            motion->x_extent, motion->y_extent);
    zwlr_virtual_pointer_v1_frame(pointer_);
    return {};
}

void WlrootsDesktop::Press(std::uint32_t button, ButtonAction action, bool& held) {
    if (action == ButtonAction::Keep) {
        return;
    }
    held = action == ButtonAction::Press;
    release_unconfirmed_ = release_unconfirmed_ || !held;
    zwlr_virtual_pointer_v1_button(pointer_, wayland::EventMilliseconds(), button,
                                   held ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
    zwlr_virtual_pointer_v1_frame(pointer_);
}

std::string WlrootsDesktop::Send() { return wayland::SendEvents(display_, kSendTimeout, kCompositor); }

}  // namespace vellumar
