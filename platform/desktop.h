#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/replay_lock.h"

namespace vellumar {

// A desktop pixel: 0,0 is the top left of the primary monitor, so a monitor
// left of or above it gives negative values.
struct Pixel {
    std::int32_t x = 0;
    std::int32_t y = 0;

    friend bool operator==(const Pixel&, const Pixel&) = default;
};

// The buttons a person sees as left and right, whatever the system's mapping.
enum class MouseButton { Left, Right };

// The keys the program asks about.
enum class Key { Escape, Shift, Control };

// One reading of the pointer and both buttons, taken together.
//
// The presses latch: a click shorter than the time between two readings is
// not lost. Each reading counts the presses of each button made since the
// previous reading, also those already let go again; the recorder turns every
// press counted into a sample with the button down (engine/button_latch.h). A
// desktop that can tell only whether there was a press counts 1 (Windows'
// "pressed since the last call" bit); one that cannot tell at all counts 0
// and records only what is down at the readings. The first reading after the
// desktop opened counts from its opening.
struct PointerReading {
    // Nothing while the position cannot be read (the pointer is on a screen
    // the program does not drive); the buttons are read all the same.
    std::optional<Pixel> position;
    bool left = false;
    bool right = false;
    std::uint32_t left_presses = 0;
    std::uint32_t right_presses = 0;
    // Empty while the desktop can be read; else why it no longer can (GNOME
    // Shell disabled its extension as the screen locked), and a recording
    // ends with it.
    std::string lost;
};

enum class ButtonAction { Keep, Press, Release };

// One input event as from the mouse: the move first, then the left and the
// right button's change, all at the new position.
struct PointerEvent {
    std::optional<Pixel> move_to;
    ButtonAction left = ButtonAction::Keep;
    ButtonAction right = ButtonAction::Keep;

    friend bool operator==(const PointerEvent&, const PointerEvent&) = default;
};

// Size of the primary monitor in pixels.
struct ScreenSize {
    std::int32_t width = 0;
    std::int32_t height = 0;

    friend bool operator==(const ScreenSize&, const ScreenSize&) = default;
};

// What a desktop lets a program do besides injecting, which every backend
// does, and reading the pointer, which a desktop offers by having a reader
// (Desktop::Reader). A front end offers only what the desktop it runs on can
// do.
struct DesktopAbilities {
    // KeyDown answers for the keys anywhere on the desktop, at any time (Ctrl
    // and Shift choose the start slider's step).
    bool reads_keys = true;
    // A watch asked for Esc tells every press of it (Watch::EscapePressed),
    // so Esc can stop a recording or a replay. A desktop may watch Esc
    // without reading the keys: GNOME's extension and a KWin script take Esc
    // only while a watch runs, and no other key.
    bool watches_escape = true;
    // A replay's next injection fails once the person has moved the mouse
    // (the replay then stops): a way to stop a replay where Esc cannot be
    // read.
    bool stops_when_taken_back = false;
    // The system drops the release of a button that is up without a word
    // (X11, Windows), so the end of a replay may release both buttons, also
    // one it did not press. Where false a replay releases only the buttons
    // it holds: sway passes such a release on to the window under the pointer
    // as a release without a press, mutter drops it with a warning.
    bool drops_release_of_up_button = true;

    friend bool operator==(const DesktopAbilities&, const DesktopAbilities&) = default;
};

// How an injection went: empty when done, else one sentence a person can act
// on ("The X server maps no physical button to the right button.").
struct [[nodiscard]] InjectionResult {
    std::string failure;
    // Not a fault: the person has taken the mouse back, and a replay is to
    // stop (where stops_when_taken_back).
    bool taken_back = false;

    bool ok() const { return failure.empty(); }
};

// Reading the pointer: where the pointer is and what the buttons do, in
// desktop pixels, as a recording samples them.
//
// Threads: from the window thread or a timer thread, also at the same time
// as the desktop's other calls.
class PointerReader {
public:
    virtual ~PointerReader() = default;

    // The pointer's position and both buttons as they are now, in one request
    // to the system where it allows that; the presses since the previous
    // reading (PointerReading). While a watch that reads each tick runs
    // (WatchRequest::pointer_each_tick), a desktop whose readings take an
    // answer from another process may give the pointer as it was at the
    // previous reading's end: it then asks for the next reading as it
    // answers one, so the answer travels while the caller sleeps until its
    // next tick (a recording tick that waited would wake twice, and on an
    // idle machine each wake costs more than the reading itself).
    virtual PointerReading ReadPointer() = 0;
};

// A desktop's reader of the pointer, or why it has none.
struct PointerReaderOrWhyNot {
    // Owned by the desktop, as long-lived as it; nothing where the desktop
    // cannot read the pointer and the buttons (recording needs them).
    PointerReader* reader = nullptr;
    // Without a reader: one sentence saying why, and how to change that where
    // the person can ("... run gnome-extensions enable ..."); empty where a
    // general sentence says it.
    std::string why_not;
};

// What a recording or a replay watches while it runs.
struct WatchRequest {
    // Esc is to end the activity: the watch follows its presses
    // (Watch::EscapePressed). Honoured only where watches_escape.
    bool escape = false;
    // The activity reads the pointer once a tick (a recording), so the
    // desktop may read one tick ahead (PointerReader::ReadPointer).
    bool pointer_each_tick = false;
};

// One activity's watch of the desktop, from its start to its end (the
// object's destruction): a desktop that has to ask for what it reads (GNOME's
// extension, which shows that it watches) asks only during a watch, and one
// that reads Esc only by taking it from the other programs (a KWin script)
// takes it only then. Ending the watch gives Esc back and drops a reading
// begun and not read. At most one watch runs at a time; it may end on
// another thread than it began on, once no call on it runs.
class Watch {
public:
    virtual ~Watch() = default;

    // Whether Esc was pressed since the watch began or since the last call,
    // also when it is up again, as a click between two readings is counted
    // (docs/behaviour.md). Always false unless the watch was asked for Esc on
    // a desktop that watches it. Called right after a reading of the pointer,
    // a desktop may answer from what that reading brought in.
    virtual bool EscapePressed() = 0;
};

// The desktop's pointer, keyboard and primary monitor, in desktop pixels and
// named inputs, grouped by concern: reading the pointer (Reader), injecting
// (PlacePointer, Inject, ConfirmInjected, PrepareReplay), and the keys (KeyDown
// for a key held now, StartWatch for Esc during an activity).
//
// Threads: every call may come from the window thread or a timer thread, also
// at the same time; implementations serialise what needs it.
class Desktop {
public:
    virtual ~Desktop() = default;

    // Short name of the backend ("X11", "Win32", "simulated"), for messages.
    virtual std::string Name() const = 0;

    virtual DesktopAbilities Abilities() const = 0;

    // Whether this desktop drives the session's real pointer, which one
    // replay at a time may hold (platform/replay_lock.h); the simulated one
    // does not.
    virtual bool DrivesSessionPointer() const { return true; }

    // The primary monitor as it is now: a change of layout shows in the next
    // call. Reading and injecting both speak pixels of it.
    virtual ScreenSize PrimaryScreen() = 0;

    // ---- Reading the pointer ----

    // The same reader at every call, or none with the reason, for as long as
    // the desktop is open.
    virtual PointerReaderOrWhyNot Reader() { return {}; }

    // ---- Injecting ----

    // Puts the pointer on a pixel at once, without button events (the start
    // position's preview); applications may see it as an ordinary motion.
    // Targets beyond the desktop land on its nearest edge. False when the
    // system refused.
    virtual bool PlacePointer(Pixel target) = 0;

    // Injects one event into the system's input stream as if from the mouse,
    // so it reaches whatever lies under the pointer. Targets beyond the desktop
    // land on its nearest edge. A button released while up, or pressed while
    // down, is passed on as asked.
    virtual InjectionResult Inject(const PointerEvent& event) = 0;

    // Waits, for at most about a second, until the system has taken every
    // event injected before: ok once it has confirmed that, else a sentence
    // saying it could not be confirmed (the compositor hangs, the connection
    // is lost). A replay's end asks it after its release, so it never says
    // the buttons are up when they may not be. Where an injection is taken
    // before Inject returns (Windows), ok at once.
    virtual InjectionResult ConfirmInjected() = 0;

    // Called before a replay's clock starts, with the pointer's target at its
    // first sample: returns once an injection takes effect at once, so the
    // first samples are neither lost nor sent in a burst. A failure is a
    // sentence saying why the replay cannot start. Where injections take
    // effect as soon as they are sent, ok at once with nothing sent.
    virtual InjectionResult PrepareReplay(Pixel /*first_target*/) { return {}; }

    // ---- The keys ----

    // Whether the key is held down now; false where reads_keys is false.
    virtual bool KeyDown(Key /*key*/) { return false; }

    // Starts a recording's or a replay's watch; it ends with the object. On a
    // desktop that asks nothing of the system for it, a watch that tells Esc
    // from KeyDown (a press between two calls may be missed there).
    virtual std::unique_ptr<Watch> StartWatch(const WatchRequest& request);

    // ---- The replay lock ----

    // The replay lock the desktop itself arbitrates, the same for every
    // program and user on it (an X server's selection); nothing where it has
    // none.
    virtual std::unique_ptr<ReplayLock> OpenReplayLock(const std::string& /*holder*/) { return nullptr; }
};

}  // namespace vellumar
