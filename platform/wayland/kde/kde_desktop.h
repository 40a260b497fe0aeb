#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/desktop.h"
#include "platform/wayland/kde/kwin_globals.h"
#include "platform/wayland/kde/motion_check.h"

struct wl_display;

namespace vellumar {

namespace kde {
class KwinScripts;
}  // namespace kde

// The desktop of a KDE Plasma Wayland session, driven through KWin's fake
// input (org_kde_kwin_fake_input), which KWin offers only to a program whose
// desktop entry names it in X-KDE-Wayland-Interfaces (see docs/behaviour.md).
//
// Desktop pixels are logical layout pixels (xdg-output) shifted so that 0,0
// is the top left of the primary output, picked as the wlroots backend picks
// it. A move is an absolute motion to a whole layout pixel, on the nearest
// output's nearest pixel where the target lies beyond every output. The
// outputs' geometry is kept from KWin's events as the wlroots backend keeps
// it.
//
// The pointer's position comes from a KWin script (KwinScripts), for
// CursorPosition, for confirming a placement, and for the safety stop: once
// a replay's motions run, a report showing the pointer where none of them put
// it means the person took the mouse back, and the next motion fails with a
// sentence instead of being sent, so the replay ends and releases what it
// holds.
//
// Escape: during a watch asked for it (a replay), a second KWin script takes
// it as a global shortcut, and the watch tells every press; no other program
// gets Escape then. No key can be read otherwise, so KeyDown is always false.
//
// What KDE does not give: no script or protocol open to a program reads the
// buttons, so the desktop has no reader (Reader says why).
//
// Buttons: KWin keeps a button its fake input pressed down after the program
// has gone, so destroying the object releases the ones it holds, and only
// those, and waits for KWin to have read the releases.
//
// Threads: one mutex serialises the Wayland connection; the script's reports
// come on a thread of their own under a second one. Destroy the object only
// once no call is running.
class KdeDesktop final : public Desktop {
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
    // True once KWin reports the pointer where the motion lands; false when
    // the connection is lost or no report says so within a second.
    bool PlacePointer(Pixel target) override;
    // The move, then the left button, then the right, in that order.
    InjectionResult Inject(const PointerEvent& event) override;
    // A round trip of at most a second.
    InjectionResult ConfirmInjected() override;
    // Takes Escape where asked; its end gives it back.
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
    void Press(std::uint32_t button, ButtonAction action, bool& held);
    std::string Send();

    void Seen(kde::LayoutPoint position);

    std::mutex mutex_;
    wl_display* display_;
    std::unique_ptr<kde::KwinGlobals> globals_;
    bool left_held_ = false;
    bool right_held_ = false;
    // A release sent that the compositor has not yet confirmed taking.
    bool release_unconfirmed_ = false;

    // The script's reports, guarded by seen_mutex_ (taken after mutex_ where
    // both are).
    std::mutex seen_mutex_;
    std::condition_variable seen_changed_;
    std::optional<kde::LayoutPoint> last_seen_;
    kde::MotionCheck check_;
    // Set by the scripts' thread, so made before them and gone after.
    std::atomic<bool> escape_pressed_{false};
    std::unique_ptr<kde::KwinScripts> scripts_;
};

// Opens the KDE desktop; nullptr with a sentence in why_not when that fails.
std::unique_ptr<Desktop> OpenKdeDesktop(std::string& why_not);

}  // namespace vellumar
