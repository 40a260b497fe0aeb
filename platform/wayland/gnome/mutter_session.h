#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/wayland/gnome/remote_session.h"
#include "dbus/bus.h"

namespace vellumar::gnome {

// A session through mutter's own interfaces (org.gnome.Mutter.RemoteDesktop
// and ScreenCast), which ask the person nothing: the way where no desktop
// portal is on the bus, as on a headless mutter.
//
// The screen cast records the primary monitor (connector "", which mutter
// resolves to it) with the cursor as stream metadata, and is bound to the
// remote-desktop session, so motion coordinates are that stream's pixels and
// one Start starts both.
//
// mutter closes both sessions when this program's bus connection ends, and
// releases every button its virtual pointer still holds as it does.
class MutterSession final : public RemoteSession {
public:
    static bool Present(dbus::Bus& bus);

    // Creates and starts the sessions and waits for the stream's PipeWire
    // node. Throws std::runtime_error with a sentence for the person.
    explicit MutterSession(dbus::Bus& bus);
    ~MutterSession() override;
    MutterSession(const MutterSession&) = delete;
    MutterSession& operator=(const MutterSession&) = delete;

    bool MovePointer(double x, double y) override;
    bool SetButton(int evdev_button, bool pressed) override;
    bool Confirm(std::chrono::milliseconds timeout) override;
    bool Closed() override;
    StreamSource TakeStream() override;

private:
    void CreateSessions();
    void StartAndAwaitStream();

    dbus::Bus& bus_;
    std::string remote_desktop_path_;
    std::string stream_path_;
    std::optional<std::uint32_t> node_id_;
    bool closed_ = false;
    dbus::SignalMatch closed_match_;
    dbus::SignalMatch gone_match_;
    dbus::SignalMatch stream_added_match_;
};

}  // namespace vellumar::gnome
