#pragma once

#include <span>
#include <string>
#include <string_view>

namespace vellumar {

// A button that a replay presses through the desktop stays down for every
// program until something releases it, also when the program that pressed it
// ends without doing so (SIGKILL, the out-of-memory killer, a crash). The
// guardian is a small process of the program's own that outlives it: the
// injections tell it what they hold, and when the program's end of their
// connection closes while something is held, it releases that through a
// connection of its own (docs/behaviour.md, "What a killed program leaves
// held").

// How the guardian releases what the injections of one kind of desktop hold:
// false when it could not (the desktop is gone). Runs in the guardian, a
// process with one thread and no other state of the program's.
struct HeldButtonsReleaser {
    // The backend's name, as the injections tell it ("x11", "wlroots", "kde").
    std::string_view desktop;
    bool (*release)(const std::string& address, std::span<const unsigned char> buttons);
};

// Starts the guardian with the releasers this build has. POSIX only; call it
// before any thread starts (it forks). Later calls do nothing.
void StartHeldButtonsGuardian(std::span<const HeldButtonsReleaser> releasers);

// The releasers of the backends this build has (vellumar_platform_native).
std::span<const HeldButtonsReleaser> BuiltHeldButtonsReleasers();

// What the injections into one desktop (desktop: the releaser's name; address:
// which one, such as an X display's name) hold now, one byte a button, in the
// desktop's own button numbers where they fit one (X11's), else as its
// releaser reads them (the Wayland backends'). Told before a press goes out and after a release has gone
// out, so the guardian never knows less than is held. Nothing when no guardian
// runs. From any thread.
void TellGuardianHeld(std::string_view desktop, std::string_view address,
                      std::span<const unsigned char> buttons);

}  // namespace vellumar
