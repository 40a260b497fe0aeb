#include "platform/wayland/gnome/gnome_desktop.h"

#include <linux/input-event-codes.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "platform/wayland/gnome/cursor_stream.h"
#include "platform/wayland/gnome/cursor_track.h"
#include "platform/wayland/gnome/mutter_session.h"
#include "platform/wayland/gnome/portal_session.h"
#include "platform/wayland/gnome/remote_session.h"
#include "platform/wayland/gnome/restore_token_store.h"
#include "dbus/bus.h"
#include "platform/wayland/gnome/shell_pointer.h"

namespace vellumar {

namespace {

using namespace std::chrono_literals;

constexpr auto kFormatTimeout = 5s;
// A report comes with the next frame, a refresh or two after the motion on an
// idle compositor; a busy one may take many times that.
constexpr auto kLandingTimeout = 1s;
// How often a placement asks the extension whether the pointer landed.
constexpr auto kLandingPoll = 2ms;
constexpr auto kConfirmTimeout = 1s;
// mutter drops the motions of a new session's pointer, or holds them back
// and lets them go at once, for some tenths of a second after it started.
constexpr auto kLiveTimeout = 3s;
constexpr auto kLiveRetry = 50ms;

InjectionResult BusLost() {
    return InjectionResult{
        "The session bus connection to GNOME was lost, so the pointer can no longer be driven."};
}

// The portal where there is one, since it is how the person's desktop wants
// to be asked; mutter's own interfaces where there is none (a headless
// mutter).
std::unique_ptr<gnome::RemoteSession> OpenSession(dbus::Bus& bus) {
    if (const auto version = gnome::PortalSession::Available(bus)) {
        return std::make_unique<gnome::PortalSession>(bus, *version, gnome::RestoreTokenStore::ForUser());
    }
    if (gnome::MutterSession::Present(bus)) return std::make_unique<gnome::MutterSession>(bus);
    throw std::runtime_error(
        "Neither the desktop portal's remote desktop nor GNOME's own (mutter's) is on the session bus, so "
        "the "
        "pointer cannot be driven.");
}

}  // namespace

std::unique_ptr<GnomeDesktop> GnomeDesktop::Open(std::string& why_not) {
    try {
        auto bus = dbus::Bus::OpenSession();
        auto session = OpenSession(*bus);
        return std::unique_ptr<GnomeDesktop>(new GnomeDesktop(std::move(bus), std::move(session)));
    } catch (const std::runtime_error& failure) {
        why_not = failure.what();
        return nullptr;
    }
}

GnomeDesktop::GnomeDesktop(std::unique_ptr<dbus::Bus> bus, std::unique_ptr<gnome::RemoteSession> session)
    : bus_(std::move(bus)), session_(std::move(session)), track_(std::make_unique<gnome::CursorTrack>()) {
    shell_ = gnome::ShellPointer::Open(*bus_, why_not_read_);
    // The stream still tells the monitor's size; its cursor only where the
    // extension does not read.
    if (shell_) track_->TakeCursorFromShell();
    stream_ = std::make_unique<gnome::CursorStream>(session_->TakeStream(), *track_);
    if (!track_->AwaitSize(std::chrono::steady_clock::now() + kFormatTimeout)) {
        const std::string ended = track_->Ended();
        throw std::runtime_error(ended.empty() ? "The monitor's stream did not start within five seconds."
                                               : ended);
    }
    // Each frame of a running stream costs the compositor's main thread a
    // painting of the monitor of its own, which holds back the motions sent
    // meanwhile (docs/behaviour.md, "GNOME: the monitor's stream").
    if (shell_) stream_->Pause();
}

DesktopAbilities GnomeDesktop::Abilities() const {
    return DesktopAbilities{.reads_keys = false,
                            .watches_escape = shell_ != nullptr,
                            .stops_when_taken_back = true,
                            .drops_release_of_up_button = false};
}

PointerReaderOrWhyNot GnomeDesktop::Reader() {
    if (shell_) return {this, {}};
    return {nullptr, why_not_read_};
}

std::optional<PointerReading> GnomeDesktop::ReadIntoTrack() {
    std::optional<PointerReading> reading = shell_->Read();
    if (reading) track_->ShellSaw(reading->position);
    return reading;
}

PointerReading GnomeDesktop::ReadPointer() {
    std::lock_guard lock(mutex_);
    if (!shell_) return PointerReading{};
    if (std::optional<PointerReading> reading = ReadIntoTrack()) return *reading;
    PointerReading lost;
    lost.lost = shell_->Ended();
    return lost;
}

class GnomeDesktop::ShellWatch final : public Watch {
public:
    ShellWatch(GnomeDesktop& desktop, bool escape) : desktop_(desktop) {
        std::lock_guard lock(desktop_.mutex_);
        escape_ = desktop_.shell_ && desktop_.shell_->Watch() && escape;
        if (escape_) desktop_.shell_->HoldEscape();
    }
    ~ShellWatch() override {
        std::lock_guard lock(desktop_.mutex_);
        if (!desktop_.shell_) return;
        desktop_.shell_->ReleaseEscape();
        desktop_.shell_->Close();
    }
    ShellWatch(const ShellWatch&) = delete;
    ShellWatch& operator=(const ShellWatch&) = delete;

    bool EscapePressed() override {
        std::lock_guard lock(desktop_.mutex_);
        return escape_ && desktop_.shell_->TakeEscape();
    }

private:
    GnomeDesktop& desktop_;
    bool escape_ = false;
};

std::unique_ptr<Watch> GnomeDesktop::StartWatch(const WatchRequest& request) {
    return std::make_unique<ShellWatch>(*this, request.escape);
}

GnomeDesktop::~GnomeDesktop() = default;

std::string GnomeDesktop::SessionGone() {
    if (session_->Closed())
        return "The GNOME remote desktop session was closed, so the pointer can no longer be driven.";
    return track_->Ended();
}

bool GnomeDesktop::PlacePointer(Pixel target) {
    {
        std::lock_guard lock(mutex_);
        if (!SessionGone().empty()) return false;
        // A placement happens between replays, when the pointer is the person's.
        track_->Forget();
        if (!session_->MovePointer(target.x, target.y)) return false;
    }
    return AwaitLanded(target, std::chrono::steady_clock::now() + kLandingTimeout);
}

bool GnomeDesktop::AwaitLanded(Pixel target, std::chrono::steady_clock::time_point deadline) {
    bool landed = false;
    if (!shell_) {
        landed = track_->AwaitLanding(target, deadline);
    } else {
        bool was_watching = false;
        {
            std::lock_guard lock(mutex_);
            was_watching = shell_->Watching();
        }
        for (;;) {
            {
                std::lock_guard lock(mutex_);
                if (!ReadIntoTrack()) break;
            }
            const auto now = std::chrono::steady_clock::now();
            landed = track_->AwaitLanding(target, now);
            if (landed || now >= deadline) break;
            std::this_thread::sleep_for(kLandingPoll);
        }
        // A placement between replays watches only while it waits.
        std::lock_guard lock(mutex_);
        if (!was_watching) shell_->Close();
    }
    if (landed) live_ = true;
    return landed;
}

InjectionResult GnomeDesktop::PrepareReplay(Pixel first_target) {
    const auto deadline = std::chrono::steady_clock::now() + kLiveTimeout;
    while (!live_) {
        {
            std::lock_guard lock(mutex_);
            if (std::string gone = SessionGone(); !gone.empty()) return InjectionResult{gone};
            track_->Forget();
            if (!session_->MovePointer(first_target.x, first_target.y)) return BusLost();
        }
        if (!AwaitLanded(first_target, std::chrono::steady_clock::now() + kLiveRetry) &&
            std::chrono::steady_clock::now() >= deadline) {
            return InjectionResult{"GNOME's remote desktop has not moved the pointer within three seconds."};
        }
    }
    return InjectionResult{};
}

InjectionResult GnomeDesktop::Inject(const PointerEvent& event) {
    std::lock_guard lock(mutex_);
    if (std::string gone = SessionGone(); !gone.empty()) return InjectionResult{gone};
    if (event.move_to) {
        if (shell_ && !ReadIntoTrack()) return InjectionResult{shell_->Ended()};
        if (track_->TakenBack()) {
            track_->Forget();
            return InjectionResult{"The pointer was moved by hand.", true};
        }
        // Noted before it is sent: the stream may show it before the send
        // returns.
        track_->Injected(*event.move_to);
        if (!session_->MovePointer(event.move_to->x, event.move_to->y)) return BusLost();
    }
    for (const auto& [action, code] : {std::pair{event.left, BTN_LEFT}, std::pair{event.right, BTN_RIGHT}}) {
        if (action == ButtonAction::Keep) continue;
        buttons_unconfirmed_ = true;
        if (!session_->SetButton(code, action == ButtonAction::Press)) return BusLost();
    }
    return InjectionResult{};
}

InjectionResult GnomeDesktop::ConfirmInjected() {
    std::lock_guard lock(mutex_);
    if (std::string gone = SessionGone(); !gone.empty()) return InjectionResult{gone};
    if (session_->Confirm(kConfirmTimeout)) {
        buttons_unconfirmed_ = false;
        return InjectionResult{};
    }
    return InjectionResult{
        std::string("GNOME's remote desktop has not confirmed for a second that it took the "
                    "pointer's events") +
        (buttons_unconfirmed_ ? ", so a button may still be held down." : ".")};
}

ScreenSize GnomeDesktop::PrimaryScreen() { return track_->Size(); }

std::optional<Pixel> GnomeDesktop::CursorPosition() { return track_->Position(); }

std::unique_ptr<Desktop> OpenGnomeDesktop(std::string& why_not) { return GnomeDesktop::Open(why_not); }

}  // namespace vellumar
