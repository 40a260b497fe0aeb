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

// What a desktop lets a program see; injecting is what every backend does.
// A front end offers only what the desktop it runs on can do.
struct DesktopAbilities {
    // ReadPointer gives the position and the buttons (recording needs it).
    bool reads_pointer = true;
    // KeyDown answers for the keys anywhere on the desktop (Esc stops a
    // replay, Ctrl and Shift choose the start slider's step).
    bool reads_keys = true;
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

// The desktop's pointer, keyboard and primary monitor, in pixels and named
// inputs.
//
// Threads: every call may come from the window thread or a timer thread, also
// at the same time; implementations serialise what needs it.
class Desktop {
public:
    virtual ~Desktop() = default;

    // Short name of the backend ("X11", "Win32", "simulated"), for messages.
    virtual std::string Name() const = 0;

    virtual DesktopAbilities Abilities() const = 0;

    // Where reads_pointer is false: one sentence saying why, and how to
    // change that where the person can ("... run gnome-extensions enable
    // ..."); else empty, and a general sentence is said.
    virtual std::string HowToReadPointer() const { return {}; }

    // The pointer's position and both buttons as they are now, in one request
    // to the system where it allows that. Where reads_pointer is false, no
    // position and both buttons up.
    virtual PointerReading ReadPointer() = 0;

    // Between StartWatching and StopWatching: sends the request of the next
    // ReadPointer now, so that its answer travels while the caller sleeps
    // until its next tick; that ReadPointer then returns the pointer as it
    // was at this call, without waiting for the system. A recording tick that
    // waits for its reading's answer wakes twice, and on an idle machine each
    // wake costs more than the reading itself. StopWatching drops a reading
    // begun and not read. Where a reading takes no answer from another
    // process, nothing happens, and ReadPointer reads as always.
    virtual void BeginReading() {}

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

    // Called before a replay's clock starts, with the pointer's target at its
    // first sample: returns once an injection takes effect at once, so the
    // first samples are neither lost nor sent in a burst. GNOME's remote
    // desktop drops or holds back the motions of a session that has just
    // started: there the pointer is moved to first_target until it is seen
    // there, once per session. Elsewhere ok at once, with nothing sent. A
    // failure is a sentence saying why the replay cannot start.
    virtual InjectionResult PrepareReplay(Pixel first_target) = 0;

    // Waits, for at most about a second, until the system has taken every
    // event injected before: ok once it has confirmed that, else a sentence
    // saying it could not be confirmed (the compositor hangs, the connection
    // is lost). A replay's end asks it after its release, so it never says
    // the buttons are up when they may not be. Where an injection is taken
    // before Inject returns (Windows), ok at once.
    virtual InjectionResult ConfirmInjected() = 0;

    // Whether the key is held down now; false where reads_keys is false.
    virtual bool KeyDown(Key key) = 0;

    // A recording or a replay runs between the two: escape tells whether it
    // stops on Esc. A desktop that has to ask for what it reads (GNOME's
    // extension, which shows that it watches) asks only between them, and
    // one that reads Esc only by taking it from the other programs takes it
    // only then; while taken, KeyDown(Key::Escape) tells whether it was
    // pressed since the last call. StopWatching is called once the
    // activity's last reading is done, also when it was not watching.
    virtual void StartWatching(bool /*escape*/) {}
    virtual void StopWatching() {}

    // The primary monitor as it is now: a change of layout shows in the next
    // call.
    virtual ScreenSize PrimaryScreen() = 0;

    // The replay lock the desktop itself arbitrates, the same for every
    // program and user on it (an X server's selection); nothing where it has
    // none.
    virtual std::unique_ptr<ReplayLock> OpenReplayLock(const std::string& /*holder*/) { return nullptr; }
};

}  // namespace vellumar
