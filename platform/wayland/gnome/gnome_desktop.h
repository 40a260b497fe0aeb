#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/desktop.h"

namespace vellumar {

namespace dbus {
class Bus;
}  // namespace dbus

namespace gnome {
class RemoteSession;
class CursorTrack;
class CursorStream;
class ShellPointer;
}  // namespace gnome

// The desktop of a GNOME Wayland session, driven through a remote-desktop
// session of the compositor bound to a screen-cast stream of one monitor:
// the desktop portal's where it is on the bus (the person is asked once, and
// a restore token kept in the configuration folder spares the later runs
// that), else mutter's own interfaces (a headless mutter has no portal).
//
// Desktop pixels are the streamed monitor's pixels: mutter's primary monitor,
// or the one the person picked in the portal's dialog. Motion is absolute in
// them; the compositor keeps the pointer on the desktop. Where the extension
// reads the pointer, the stream is paused once it told the monitor's size,
// since each frame of a running one costs mutter a painting that holds back
// the motions (docs/behaviour.md, "GNOME: the monitor's stream").
//
// Reading: GNOME lets no ordinary program read the pointer, the buttons or
// any key outside its own windows. Where the project's GNOME Shell extension
// answers (gnome::ShellPointer), it reads them for this program: the pointer
// relative to the primary monitor and both buttons, every press since the
// last reading latched, and Esc while a recording or replay watches it; the
// abilities are then on, and the preview and the safety stop use its
// readings. Where it does not (not installed, not enabled, a sandbox), the
// desktop has no reader (Reader says why) and watches no Esc, and the
// position comes from the stream's cursor metadata. Either way KeyDown is
// always false: the extension takes Esc only while a watch runs, and no other
// key. Either way, once a replay's motions run, a reading showing the
// pointer where none of them put it means the person took the mouse back,
// and the next motion fails with a sentence instead of being sent, so the
// replay ends and releases both buttons.
//
// Buttons: the virtual pointer's BTN_LEFT and BTN_RIGHT are the person's left
// and right, since no handedness setting applies to it. mutter drops a
// release of a button its virtual pointer does not hold (it logs a warning),
// and releases every held button itself when the session ends, also when
// this process dies.
//
// Threads: one mutex serialises every use of the bus; the stream reports on
// a thread of its own. Destroy the object only once no call is running.
class GnomeDesktop final : public Desktop, public PointerReader {
public:
    // Probes and opens; nullptr with a sentence in why_not when that fails.
    static std::unique_ptr<GnomeDesktop> Open(std::string& why_not);

    ~GnomeDesktop() override;
    GnomeDesktop(const GnomeDesktop&) = delete;
    GnomeDesktop& operator=(const GnomeDesktop&) = delete;

    std::string Name() const override { return "GNOME"; }
    DesktopAbilities Abilities() const override;
    // Where the extension does not read for this program: how to enable it,
    // or its refusal.
    PointerReaderOrWhyNot Reader() override;
    PointerReading ReadPointer() override;
    // A motion (GNOME has no warp), confirmed by the stream: true once it
    // shows the pointer landed, false when the session is gone or it did not
    // show that within a second.
    bool PlacePointer(Pixel target) override;
    InjectionResult Inject(const PointerEvent& event) override;
    // A call answered after the events before it, of at most a second.
    InjectionResult ConfirmInjected() override;
    // Moves the pointer to the target every 50 ms until the stream shows it
    // there, for at most three seconds; once done (or after a placement that
    // landed), ok at once.
    InjectionResult PrepareReplay(Pixel first_target) override;
    // The extension's watch, which it shows, holding Esc where asked; a
    // failed watch shows at the first reading, where a recording ends with
    // its sentence.
    std::unique_ptr<Watch> StartWatch(const WatchRequest& request) override;
    ScreenSize PrimaryScreen() override;

    // Where the extension or else the stream last showed the pointer;
    // nothing while it is hidden, on another monitor, or not yet shown.
    std::optional<Pixel> CursorPosition();

private:
    class ShellWatch;

    GnomeDesktop(std::unique_ptr<dbus::Bus> bus, std::unique_ptr<gnome::RemoteSession> session);

    // With mutex_ held: the sentence for a session that can take no events.
    std::string SessionGone();
    // Without mutex_ held: whether the pointer is seen at target (through the
    // extension where it reads, else the stream) before the deadline.
    bool AwaitLanded(Pixel target, std::chrono::steady_clock::time_point deadline);
    // With mutex_ held: reads through the extension into the track; nothing
    // once its watch has ended.
    std::optional<PointerReading> ReadIntoTrack();

    // In the order they are made, so they go in the reverse one: the stream
    // stops before the track it reports into, and the session ends on the bus
    // it uses.
    std::mutex mutex_;
    std::unique_ptr<dbus::Bus> bus_;
    std::unique_ptr<gnome::RemoteSession> session_;
    // Nothing where the extension does not read for this program.
    std::unique_ptr<gnome::ShellPointer> shell_;
    std::string why_not_read_;
    std::unique_ptr<gnome::CursorTrack> track_;
    std::unique_ptr<gnome::CursorStream> stream_;
    // Set once a motion was seen to land: the session's pointer is live.
    std::atomic<bool> live_{false};
    // With mutex_ held: a button was pressed or released since mutter last
    // confirmed taking the events, so one may be down.
    bool buttons_unconfirmed_ = false;
};

// Opens the GNOME desktop; nullptr with a sentence in why_not when that fails.
std::unique_ptr<Desktop> OpenGnomeDesktop(std::string& why_not);

}  // namespace vellumar
