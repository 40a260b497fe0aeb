#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/desktop.h"
#include "platform/wayland/common/held_buttons_news.h"
#include "platform/wayland/kde/edge_barrier.h"
#include "platform/wayland/kde/kwin_globals.h"
#include "platform/wayland/kde/motion_check.h"

struct wl_display;

namespace vellumar {

namespace kde {
class KwinScripts;
class EffectWatch;
}  // namespace kde

// The desktop of a KDE Plasma Wayland session, driven through KWin's fake
// input (org_kde_kwin_fake_input), which KWin offers only to a program whose
// desktop entry names it in X-KDE-Wayland-Interfaces (see docs/behaviour.md).
//
// Desktop pixels are logical layout pixels (xdg-output) shifted so that 0,0
// is the top left of the primary output, picked as for wlroots
// (wayland::PrimaryOutput). A move is an absolute motion to a whole layout
// pixel, on the nearest output's nearest pixel where the target lies beyond
// every output; one onto another output than the pointer's goes through
// KWin's edge barrier first (kde::MotionsThroughBarrier), from where the last
// move since the watch or placement began put the pointer, else from where
// KWin last reported it.
// The outputs' geometry is kept from KWin's events by the registry both share
// (wayland/common/).
//
// The pointer's position comes from a KWin script (KwinScripts), for
// CursorPosition, for confirming a placement, and for the safety stop: once
// a replay's motions run, a report showing the pointer where none of them put
// it means the person took the mouse back, and the next motion fails with a
// sentence instead of being sent, so the replay ends and releases what it
// holds. While the effect's watch is open (a replay, Loop's among them, where
// the effect serves this program), the safety stop judges the effect's
// positions instead, every one KWin applied, taken at each injection; should
// the watch end, the script's reports take over again.
//
// Escape: during a watch asked for it (a recording or a replay), a second
// KWin script takes it as a global shortcut, and the watch tells every press;
// no other program gets Escape then. No key can be read otherwise, so
// KeyDown is always false.
//
// Reading: KWin's scripts see no buttons, and no protocol open to a program
// reads them; the project's KWin effect does (kde::EffectWatch). Where it
// serves this program, the desktop is its own reader, and during a watch
// ReadPointer gives what the effect has written since the last reading: the
// position, both buttons, every press counted (a reading outside a watch
// opens the effect's watch, which the end of the next watch closes).
// Elsewhere the desktop has no reader, and Reader says how to enable the
// effect, or its refusal.
//
// Buttons: KWin keeps a button its fake input pressed down after the program
// has gone, so destroying the object releases the ones it holds, and only
// those, and waits for KWin to have read the releases.
//
// Threads: one mutex serialises the Wayland connection; the script's reports
// come on a thread of their own under a second one. Destroy the object only
// once no call is running.
class KdeDesktop final : public Desktop, public PointerReader {
public:
    // Connects to the compositor of WAYLAND_DISPLAY; nullptr with a sentence
    // in why_not when it is not a KWin that grants this program fake input.
    static std::unique_ptr<KdeDesktop> Open(std::string& why_not);

    ~KdeDesktop() override;
    KdeDesktop(const KdeDesktop&) = delete;
    KdeDesktop& operator=(const KdeDesktop&) = delete;

    std::string Name() const override { return "KDE"; }
    DesktopAbilities Abilities() const override {
        return DesktopAbilities{.reads_keys = false,
                                .watches_escape = true,
                                .stops_when_taken_back = true,
                                .drops_release_of_up_button = false};
    }
    PointerReaderOrWhyNot Reader() override;
    PointerReading ReadPointer() override;
    // True once KWin reports the pointer where the motion lands (the
    // effect, where it serves this program, else the script); false when the
    // connection is lost or no report says so within a second.
    bool PlacePointer(Pixel target) override;
    // The move, then the left button, then the right, in that order.
    InjectionResult Inject(const PointerEvent& event) override;
    // A round trip of at most a second.
    InjectionResult ConfirmInjected() override;
    // Takes Escape where asked, and opens the effect's watch where it
    // serves this program; its end gives Escape back and closes that.
    std::unique_ptr<Watch> StartWatch(const WatchRequest& request) override;
    // Once the connection is lost, the last layout known.
    ScreenSize PrimaryScreen() override;

    // Where KWin last reported the pointer, as a desktop pixel.
    std::optional<Pixel> CursorPosition();

private:
    class EscapeShortcutWatch;

    KdeDesktop(wl_display* display, std::unique_ptr<kde::KwinGlobals> globals);

    // All of these expect mutex_ held.
    std::string TakeEvents();
    // Sends a motion to target's landing point; empty when sent, else why not.
    std::string Move(Pixel target);
    // Sends the motions that put the pointer on landing through the edge
    // barrier, each noted to the safety stop first where judged; empty when
    // sent (the last part may wait in the connection), else why not.
    std::string SendMotions(kde::LayoutPoint landing, bool judged);
    void Press(std::uint32_t button, ButtonAction action, bool& held);
    std::string Send();

    void Seen(kde::LayoutPoint position);
    // Whether the effect serves this program: opens a watch and closes it.
    void ProbeEffect();
    void OpenEffectWatch();
    // With watch_mutex_ held.
    void OpenWatchLocked();
    void CloseEffectWatch();
    // With mutex_ held: once fake input was sent since, waits for a round
    // trip, before which KWin has applied it and the effect written it.
    void AwaitSentApplied();
    // With mutex_ held: hands the positions the effect wrote since the last
    // call to the safety stop.
    void TakeEffectPositions();
    // With mutex_ held: moves the pointer to landing, and whether the
    // effect shows it there once KWin has applied the move; through the
    // watch that is open, else one of its own for the placement. Nothing,
    // and no move, when no watch opens.
    std::optional<bool> EffectShowsPlacement(kde::LayoutPoint landing);
    // KWin reports a motion as it reads it; a busy one may take a while.
    static constexpr std::chrono::seconds kLandingTimeout{1};

    std::mutex mutex_;
    wl_display* display_;
    std::unique_ptr<kde::KwinGlobals> globals_;
    wayland::GuardianNews guardian_{"kde"};
    bool left_held_ = false;
    bool right_held_ = false;
    // Whether fake input was sent since the last reading, which then waits
    // until KWin has applied it, so that it shows.
    bool sent_unread_ = false;
    // A release sent that the compositor has not yet confirmed taking.
    bool release_unconfirmed_ = false;
    // Where the last move put the pointer, since a watch or a placement
    // began (before either, the pointer was the person's).
    std::optional<kde::LayoutPoint> last_landing_;

    // The script's reports, guarded by seen_mutex_ (taken after mutex_ where
    // both are).
    std::mutex seen_mutex_;
    std::condition_variable seen_changed_;
    std::optional<kde::LayoutPoint> last_seen_;
    kde::EdgeBarrier barrier_;
    kde::MotionCheck check_;
    // Whether check_ judges the effect's positions rather than the script's
    // (one ordered stream of reports each).
    bool effect_judged_ = false;
    // Set by the scripts' thread, so made before them and gone after.
    std::atomic<bool> escape_pressed_{false};
    std::unique_ptr<kde::KwinScripts> scripts_;

    // Empty where the effect serves this program; set at opening.
    std::string why_not_read_;
    // The effect's watch during a watch, and why it could
    // not be opened, guarded by watch_mutex_ (taken after mutex_ and before
    // seen_mutex_ where they are).
    std::mutex watch_mutex_;
    std::unique_ptr<kde::EffectWatch> watch_;
    std::string watch_failure_;
};

// Opens the KDE desktop; nullptr with a sentence in why_not when that fails.
std::unique_ptr<Desktop> OpenKdeDesktop(std::string& why_not);

}  // namespace vellumar
