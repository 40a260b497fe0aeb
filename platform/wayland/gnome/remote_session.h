#pragma once

#include <chrono>
#include <cstdint>

namespace vellumar::gnome {

// Where the monitor's PipeWire stream can be reached.
struct StreamSource {
    // A PipeWire remote opened for this session alone (the portal's), handed
    // to the receiver; -1 for the user's PipeWire daemon, which mutter itself
    // uses.
    int pipewire_fd = -1;
    std::uint32_t node_id = 0;
};

// A started remote-desktop session of the compositor bound to a screen-cast
// stream of one monitor: pointer events go in, in that stream's pixels.
//
// Events are queued on the bus without waiting for the compositor's answer,
// which never comes for them, so a refused event shows only as a closed
// session.
//
// Threads: not safe to share; its owner serialises every call.
class RemoteSession {
public:
    virtual ~RemoteSession() = default;

    // Absolute motion; false once the bus connection is gone.
    virtual bool MovePointer(double x, double y) = 0;
    // An evdev button code (BTN_LEFT, BTN_RIGHT); false once the bus
    // connection is gone.
    virtual bool SetButton(int evdev_button, bool pressed) = 0;
    // Waits for the answer to a call the service handles in order after the
    // events sent before it; false when none came within the timeout.
    virtual bool Confirm(std::chrono::milliseconds timeout) = 0;
    // Whether the compositor or the portal has ended the session (the signals
    // that have arrived are taken first).
    virtual bool Closed() = 0;
    // The stream, once; the receiver owns the descriptor.
    virtual StreamSource TakeStream() = 0;
};

}  // namespace vellumar::gnome
