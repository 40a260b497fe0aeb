#pragma once

#include <span>
#include <string>
#include <string_view>

namespace vellumar {

// A button that a replay presses through the desktop stays down for every
// program until something releases it, also when the program that pressed it
// ends without doing so (SIGKILL, the out-of-memory killer, TerminateProcess,
// a crash). The guardian is a small process of the program's own that
// outlives it: the injections tell it what they hold, and when the program
// has ended (on POSIX its end of their socket closes; on Windows its process
// handle is signalled) while something is held, it releases that itself,
// through a connection of its own to the desktop or, on Windows, its own
// SendInput (docs/behaviour.md, "What a killed program leaves held").

// How the guardian releases what the injections of one kind of desktop hold:
// false when it could not (the desktop is gone). Runs in the guardian, a
// process with one thread and no other state of the program's.
struct HeldButtonsReleaser {
    // The backend's name, as the injections tell it ("x11", "wlroots", "kde", "win32").
    std::string_view desktop;
    bool (*release)(const std::string& address, std::span<const unsigned char> buttons);
};

// Starts the guardian with the releasers this build has, once; later calls
// give the first one's answer. On POSIX it forks, so call it before any
// thread starts; on Windows it starts vellumar10-guard.exe, found beside the
// program, which is built with the same releasers (BuiltHeldButtonsReleasers)
// and so is given none. Empty when the guardian runs, else the sentence why
// none does; the program works on without one.
std::string StartHeldButtonsGuardian(std::span<const HeldButtonsReleaser> releasers);

// The releasers of the backends this build has (vellumar_platform_native).
std::span<const HeldButtonsReleaser> BuiltHeldButtonsReleasers();

// What the injections into one desktop (desktop: the releaser's name; address:
// which one, such as an X display's name) hold now, one byte a button, in the
// desktop's own button numbers where they fit one (X11's, Windows' virtual
// keys), else as its releaser reads them (the Wayland backends'). Told before
// a press goes out and after a release has gone out, so the guardian never
// knows less than is held. Nothing when no guardian runs. From any thread.
void TellGuardianHeld(std::string_view desktop, std::string_view address,
                      std::span<const unsigned char> buttons);

}  // namespace vellumar
