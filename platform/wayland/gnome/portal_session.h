#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/wayland/gnome/remote_session.h"
#include "platform/wayland/gnome/restore_token_store.h"
#include "dbus/bus.h"

namespace vellumar::gnome {

// A session through the desktop portals (org.freedesktop.portal.RemoteDesktop
// with ScreenCast on the same session), the way a program of the person's
// desktop is meant to take remote control: the portal asks the person, who
// picks the monitor to stream and allows the pointer.
//
// Each request answers later with a Response signal on a request object whose
// path the portal derives from this connection's name and a token, so the
// answer is subscribed to before the request is made.
//
// Persistence: RemoteDesktop version 2 and later take persist_mode 2 and a
// restore token in SelectDevices and hand back a new token in Start's answer;
// the kept token is replaced by it, or dropped when none comes. Version 1
// (xdg-desktop-portal before 1.17) persists nothing, and the person is asked
// at every start. A ScreenCast bound to a remote-desktop session may not
// persist by itself.
class PortalSession final : public RemoteSession {
public:
    // The portal's RemoteDesktop version when it is on the bus and offers a
    // pointer; nothing otherwise.
    static std::optional<std::uint32_t> Available(dbus::Bus& bus);

    // Asks for the session (the person may be asked) and opens the stream's
    // PipeWire remote. Throws std::runtime_error with a sentence for the
    // person, saying so when they declined.
    PortalSession(dbus::Bus& bus, std::uint32_t version, const std::optional<RestoreTokenStore>& tokens);
    ~PortalSession() override;
    PortalSession(const PortalSession&) = delete;
    PortalSession& operator=(const PortalSession&) = delete;

    bool MovePointer(double x, double y) override;
    bool SetButton(int evdev_button, bool pressed) override;
    bool Confirm(std::chrono::milliseconds timeout) override;
    bool Closed() override;
    StreamSource TakeStream() override;

private:
    // Makes one request and waits for its answer, which it returns with the
    // message positioned at the results dictionary.
    dbus::BusMessage Request(const char* interface, const char* member,
                             const std::vector<dbus::BusOption>& options, bool with_session,
                             std::chrono::milliseconds timeout, std::string_view what);
    void Start(const std::optional<RestoreTokenStore>& tokens);
    void OpenRemote();

    dbus::Bus& bus_;
    std::uint32_t version_;
    std::string request_prefix_;
    std::uint32_t requests_made_ = 0;
    std::string session_path_;
    std::uint32_t node_id_ = 0;
    int pipewire_fd_ = -1;
    bool closed_ = false;
    dbus::SignalMatch closed_match_;
};

}  // namespace vellumar::gnome
