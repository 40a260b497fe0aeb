#include "platform/wayland/gnome/mutter_session.h"

#include <systemd/sd-bus.h>

#include <chrono>
#include <stdexcept>

namespace vellumar::gnome {

namespace {

using namespace std::chrono_literals;

const std::string kRemoteDesktopName = "org.gnome.Mutter.RemoteDesktop";
const std::string kRemoteDesktopPath = "/org/gnome/Mutter/RemoteDesktop";
const std::string kScreenCastName = "org.gnome.Mutter.ScreenCast";
const std::string kScreenCastPath = "/org/gnome/Mutter/ScreenCast";
constexpr const char* kRemoteDesktopSession = "org.gnome.Mutter.RemoteDesktop.Session";
constexpr const char* kScreenCastSession = "org.gnome.Mutter.ScreenCast.Session";
constexpr const char* kScreenCastStream = "org.gnome.Mutter.ScreenCast.Stream";

// mutter's ScreenCast "cursor-mode" for the pointer sent as stream metadata.
constexpr std::uint32_t kCursorAsMetadata = 2;

// Four calls made by the constructor may each wait this long, so with the ten seconds for the
// stream a slow mutter can hold it for about thirty, not counting the property read.
constexpr auto kCallTimeout = 5s;
// The stream's node appears once mutter has set the PipeWire stream up, which
// on a loaded machine takes a moment after Start.
constexpr auto kStreamTimeout = 10s;

std::string ReadObjectPath(const dbus::BusMessage& reply, std::string_view what) {
    const char* path = nullptr;
    dbus::CheckBus(sd_bus_message_read(reply.get(), "o", &path), what);
    return path;
}

}  // namespace

bool MutterSession::Present(dbus::Bus& bus) {
    return bus.Reachable(kRemoteDesktopName) && bus.Reachable(kScreenCastName);
}

MutterSession::MutterSession(dbus::Bus& bus) : bus_(bus) {
    CreateSessions();
    StartAndAwaitStream();
}

MutterSession::~MutterSession() {
    // Without an answer: mutter ends the session all the same when this
    // connection closes right after.
    if (!closed_)
        bus_.Send(bus_.NewCall(kRemoteDesktopName, remote_desktop_path_, kRemoteDesktopSession, "Stop"));
}

void MutterSession::CreateSessions() {
    const dbus::BusMessage remote =
        bus_.Call(bus_.NewCall(kRemoteDesktopName, kRemoteDesktopPath, "org.gnome.Mutter.RemoteDesktop",
                               "CreateSession"),
                  kCallTimeout, "GNOME's remote desktop (mutter) refused to create a session");
    remote_desktop_path_ = ReadObjectPath(remote, "GNOME's remote desktop (mutter) gave no session");
    closed_match_ = bus_.MatchSignal(kRemoteDesktopName, remote_desktop_path_, kRemoteDesktopSession,
                                     "Closed", [this](sd_bus_message*) { closed_ = true; });
    // A mutter that is killed sends no Closed; the bus says it has gone.
    gone_match_ =
        bus_.MatchSignal("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                         "NameOwnerChanged", [this](sd_bus_message* signal) {
                             const char* name = nullptr;
                             const char* old_owner = nullptr;
                             const char* new_owner = nullptr;
                             if (sd_bus_message_read(signal, "sss", &name, &old_owner, &new_owner) > 0 &&
                                 kRemoteDesktopName == name && *new_owner == '\0')
                                 closed_ = true;
                         });

    const std::string session_id =
        bus_.StringProperty(kRemoteDesktopName, remote_desktop_path_, kRemoteDesktopSession, "SessionId",
                            "GNOME's remote desktop (mutter) gave no session id");
    const dbus::BusMessage cast_call =
        bus_.NewCall(kScreenCastName, kScreenCastPath, "org.gnome.Mutter.ScreenCast", "CreateSession");
    dbus::AppendOptions(cast_call.get(), {{"remote-desktop-session-id", session_id}});
    const dbus::BusMessage cast =
        bus_.Call(cast_call, kCallTimeout, "GNOME's screen cast (mutter) refused to create a session");
    const std::string cast_path = ReadObjectPath(cast, "GNOME's screen cast (mutter) gave no session");

    const dbus::BusMessage record_call =
        bus_.NewCall(kScreenCastName, cast_path, kScreenCastSession, "RecordMonitor");
    dbus::CheckBus(sd_bus_message_append(record_call.get(), "s", ""),
                   "A D-Bus message to mutter could not be built");
    dbus::AppendOptions(record_call.get(), {{"cursor-mode", kCursorAsMetadata}});
    const dbus::BusMessage stream = bus_.Call(
        record_call, kCallTimeout, "GNOME's screen cast (mutter) refused to record the primary monitor");
    stream_path_ = ReadObjectPath(stream, "GNOME's screen cast (mutter) gave no stream");
}

void MutterSession::StartAndAwaitStream() {
    // Matched before Start is called, because the signal may come as soon as the session starts;
    // matched later, it could be missed and the wait below would run out.
    stream_added_match_ = bus_.MatchSignal(kScreenCastName, stream_path_, kScreenCastStream,
                                           "PipeWireStreamAdded", [this](sd_bus_message* signal) {
                                               std::uint32_t node = 0;
                                               if (sd_bus_message_read(signal, "u", &node) > 0)
                                                   node_id_ = node;
                                           });
    bus_.Call(bus_.NewCall(kRemoteDesktopName, remote_desktop_path_, kRemoteDesktopSession, "Start"),
              kCallTimeout, "GNOME's remote desktop (mutter) refused to start the session");
    const bool added = bus_.DispatchUntil([this] { return node_id_.has_value() || closed_; },
                                          std::chrono::steady_clock::now() + kStreamTimeout);
    // Tested before added, because the wait also ends on closed_, and added then says nothing
    // about a node.
    if (closed_)
        throw std::runtime_error("GNOME's remote desktop (mutter) closed the session as it started.");
    if (!added)
        throw std::runtime_error("GNOME's screen cast (mutter) started no PipeWire stream of the monitor.");
}

bool MutterSession::MovePointer(double x, double y) {
    const dbus::BusMessage call = bus_.NewCall(kRemoteDesktopName, remote_desktop_path_,
                                               kRemoteDesktopSession, "NotifyPointerMotionAbsolute");
    if (!call || sd_bus_message_append(call.get(), "sdd", stream_path_.c_str(), x, y) < 0) return false;
    return bus_.Send(call);
}

bool MutterSession::SetButton(int evdev_button, bool pressed) {
    const dbus::BusMessage call =
        bus_.NewCall(kRemoteDesktopName, remote_desktop_path_, kRemoteDesktopSession, "NotifyPointerButton");
    if (!call || sd_bus_message_append(call.get(), "ib", evdev_button, static_cast<int>(pressed)) < 0)
        return false;
    return bus_.Send(call);
}

// mutter answers a property read on the thread that takes the session's
// events, in the order they came.
bool MutterSession::Confirm(std::chrono::milliseconds timeout) {
    const dbus::BusMessage call =
        bus_.NewCall(kRemoteDesktopName, remote_desktop_path_, "org.freedesktop.DBus.Properties", "Get");
    if (!call || sd_bus_message_append(call.get(), "ss", kRemoteDesktopSession, "SessionId") < 0)
        return false;
    return bus_.Answered(call, timeout);
}

bool MutterSession::Closed() {
    // Runs the handlers of signals that have arrived, so a Closed or a vanished mutter shows here.
    // Nothing sets closed_ back to false, so a session once closed stays closed and the destructor
    // sends it no Stop.
    if (!bus_.DispatchPending()) closed_ = true;
    return closed_;
}

// No descriptor is handed over, only the node the constructor waited for.
StreamSource MutterSession::TakeStream() { return StreamSource{-1, node_id_.value_or(0)}; }

}  // namespace vellumar::gnome
