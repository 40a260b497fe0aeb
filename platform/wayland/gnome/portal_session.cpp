#include "platform/wayland/gnome/portal_session.h"

#include <fcntl.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <utility>

namespace vellumar::gnome {

namespace {

using namespace std::chrono_literals;

const std::string kPortalName = "org.freedesktop.portal.Desktop";
const std::string kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kRemoteDesktop = "org.freedesktop.portal.RemoteDesktop";
constexpr const char* kScreenCast = "org.freedesktop.portal.ScreenCast";

// The portals' bit masks: device types, source types, cursor modes.
constexpr std::uint32_t kPointerDevice = 2;
constexpr std::uint32_t kMonitorSource = 1;
constexpr std::uint32_t kCursorAsMetadata = 4;
// Until the person revokes it.
constexpr std::uint32_t kPersistUntilRevoked = 2;

constexpr auto kCallTimeout = 10s;
// The portal answers once the person has; that can take a while.
constexpr auto kQuestionTimeout = 3min;

// "/org/freedesktop/portal/desktop/request/SENDER/", SENDER the unique name
// without its colon and with its dots as underscores.
std::string RequestPrefix(const std::string& unique_name) {
    // A unique name such as :1.42 becomes 1_42, so a first token completes the path to
    // request/1_42/vellumar10_1. The portal builds the same path itself, so a difference here
    // would leave its answer unheard.
    std::string sender = unique_name.substr(unique_name.rfind(':') == 0 ? 1 : 0);
    std::replace(sender.begin(), sender.end(), '.', '_');
    return kPortalPath + "/request/" + sender + "/";
}

}  // namespace

std::optional<std::uint32_t> PortalSession::Available(dbus::Bus& bus) {
    if (!bus.Reachable(kPortalName)) return std::nullopt;
    try {
        const std::uint32_t devices = bus.Uint32Property(kPortalName, kPortalPath, kRemoteDesktop,
                                                         "AvailableDeviceTypes", "no remote desktop");
        if ((devices & kPointerDevice) == 0) return std::nullopt;
        return bus.Uint32Property(kPortalName, kPortalPath, kRemoteDesktop, "version", "no remote desktop");
    } catch (const std::runtime_error&) {
        // A portal without a remote desktop (one of a desktop that has none)
        // leaves the way through mutter open.
        return std::nullopt;
    }
}

// A failure on the way leaves the portal's session to the portal: it closes
// the sessions of a connection that ends, and the caller drops the bus.
PortalSession::PortalSession(dbus::Bus& bus, std::uint32_t version,
                             const std::optional<RestoreTokenStore>& tokens)
    : bus_(bus), version_(version), request_prefix_(RequestPrefix(bus.UniqueName())) {
    const std::uint32_t cursor_modes =
        bus_.Uint32Property(kPortalName, kPortalPath, kScreenCast, "AvailableCursorModes",
                            "The desktop portal has no screen cast");
    if ((cursor_modes & kCursorAsMetadata) == 0) {
        throw std::runtime_error(
            "The desktop portal's screen cast cannot send the pointer's position, which the replay's safety "
            "stop "
            "needs.");
    }
    const dbus::BusMessage created =
        Request(kRemoteDesktop, "CreateSession", {{"session_handle_token", "vellumar10"}}, false,
                kCallTimeout, "The desktop portal refused a remote desktop session");
    dbus::ReadOptions(created.get(),
                      [&](std::string_view key, sd_bus_message* message, std::string_view contents) {
                          const char* path = nullptr;
                          // Portals send the handle as a string, though it names an object.
                          if (key != "session_handle" || (contents != "s" && contents != "o")) return false;
                          if (sd_bus_message_read_basic(message, contents[0], &path) <= 0) return false;
                          session_path_ = path;
                          return true;
                      });
    if (session_path_.empty()) throw std::runtime_error("The desktop portal gave no remote desktop session.");
    closed_match_ = bus_.MatchSignal(kPortalName, session_path_, "org.freedesktop.portal.Session", "Closed",
                                     [this](sd_bus_message*) { closed_ = true; });
    Start(tokens);
    OpenRemote();
}

PortalSession::~PortalSession() {
    if (pipewire_fd_ >= 0) close(pipewire_fd_);
    // A session already ended needs no Close. Otherwise one is sent without waiting for a reply,
    // so bus_ must outlive this object.
    if (!closed_)
        bus_.Send(bus_.NewCall(kPortalName, session_path_, "org.freedesktop.portal.Session", "Close"));
}

dbus::BusMessage PortalSession::Request(const char* interface, const char* member,
                                        const std::vector<dbus::BusOption>& options, bool with_session,
                                        std::chrono::milliseconds timeout, std::string_view what) {
    const std::string token = "vellumar10_" + std::to_string(++requests_made_);
    std::optional<std::uint32_t> response;
    dbus::BusMessage answer;
    const dbus::SignalMatch match =
        bus_.MatchSignal(kPortalName, request_prefix_ + token, "org.freedesktop.portal.Request", "Response",
                         [&](sd_bus_message* signal) {
                             std::uint32_t code = 0;
                             if (sd_bus_message_read(signal, "u", &code) <= 0) return;
                             response = code;
                             answer = dbus::BusMessage(sd_bus_message_ref(signal));
                         });
    const dbus::BusMessage call = bus_.NewCall(kPortalName, kPortalPath, interface, member);
    const std::string building = std::string("A request to the desktop portal could not be built");
    if (with_session) dbus::CheckBus(sd_bus_message_append(call.get(), "o", session_path_.c_str()), building);
    if (std::string_view(member) == "Start")
        dbus::CheckBus(sd_bus_message_append(call.get(), "s", ""), building);
    std::vector<dbus::BusOption> with_token = options;
    with_token.push_back({"handle_token", token});
    dbus::AppendOptions(call.get(), with_token);
    bus_.Call(call, kCallTimeout, what);
    const bool answered = bus_.DispatchUntil([&] { return response.has_value() || closed_; },
                                             std::chrono::steady_clock::now() + timeout);
    if (closed_) throw std::runtime_error("The desktop portal closed the remote desktop session.");
    if (!answered) throw std::runtime_error(std::string(what) + ": the portal gave no answer in time.");
    if (*response == 1) {
        throw std::runtime_error("Remote control of the pointer was declined in the desktop's dialog.");
    }
    if (*response != 0) throw std::runtime_error(std::string(what) + ".");
    return answer;
}

void PortalSession::Start(const std::optional<RestoreTokenStore>& tokens) {
    std::vector<dbus::BusOption> devices{{"types", kPointerDevice}};
    const bool persists = version_ >= 2 && tokens.has_value();
    if (persists) {
        devices.push_back({"persist_mode", kPersistUntilRevoked});
        if (const std::string kept = tokens->Load(); !kept.empty())
            devices.push_back({"restore_token", kept});
    }
    Request(kRemoteDesktop, "SelectDevices", devices, true, kCallTimeout,
            "The desktop portal refused remote control of the pointer");
    Request(kScreenCast, "SelectSources",
            {{"types", kMonitorSource}, {"multiple", false}, {"cursor_mode", kCursorAsMetadata}}, true,
            kCallTimeout, "The desktop portal refused a screen cast of a monitor");

    const dbus::BusMessage started = Request(kRemoteDesktop, "Start", {}, true, kQuestionTimeout,
                                             "The desktop portal did not start the remote desktop session");
    std::uint32_t granted = 0;
    std::string new_token;
    std::optional<std::uint32_t> stream;
    dbus::ReadOptions(started.get(), [&](std::string_view key, sd_bus_message* message,
                                         std::string_view contents) {
        if (key == "devices" && contents == "u") return sd_bus_message_read(message, "u", &granted) > 0;
        if (key == "restore_token" && contents == "s") {
            const char* text = nullptr;
            if (sd_bus_message_read(message, "s", &text) <= 0) return false;
            new_token = text;
            return true;
        }
        if (key != "streams" || contents != "a(ua{sv})") return false;
        dbus::CheckBus(sd_bus_message_enter_container(message, 'a', "(ua{sv})"),
                       "The portal's streams could not be read");
        while (sd_bus_message_enter_container(message, 'r', "ua{sv}") > 0) {
            std::uint32_t node = 0;
            dbus::CheckBus(sd_bus_message_read(message, "u", &node),
                           "The portal's streams could not be read");
            dbus::CheckBus(sd_bus_message_skip(message, "a{sv}"), "The portal's streams could not be read");
            dbus::CheckBus(sd_bus_message_exit_container(message), "The portal's streams could not be read");
            if (!stream) stream = node;
        }
        dbus::CheckBus(sd_bus_message_exit_container(message), "The portal's streams could not be read");
        return true;
    });
    if ((granted & kPointerDevice) == 0)
        throw std::runtime_error("The desktop portal gave no control of the pointer.");
    if (!stream) throw std::runtime_error("The desktop portal gave no screen cast stream of a monitor.");
    node_id_ = *stream;
    if (!persists) return;
    // Saving is what lets the next start go without a question; when it
    // fails the session still works, so this is said and not thrown.
    try {
        if (new_token.empty()) {
            tokens->Forget();
        } else {
            tokens->Save(new_token);
        }
    } catch (const std::runtime_error& failure) {
        std::fprintf(stderr, "Vellumar10: %s\n", failure.what());
    }
}

void PortalSession::OpenRemote() {
    const dbus::BusMessage call = bus_.NewCall(kPortalName, kPortalPath, kScreenCast, "OpenPipeWireRemote");
    dbus::CheckBus(sd_bus_message_append(call.get(), "oa{sv}", session_path_.c_str(), 0),
                   "A request to the desktop portal could not be built");
    const dbus::BusMessage reply =
        bus_.Call(call, kCallTimeout, "The desktop portal gave no PipeWire remote for the stream");
    int fd = -1;
    dbus::CheckBus(sd_bus_message_read(reply.get(), "h", &fd),
                   "The desktop portal gave no PipeWire remote for the stream");
    // The descriptor belongs to the reply, which goes at the end of this call.
    pipewire_fd_ = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    if (pipewire_fd_ < 0)
        throw std::runtime_error("The desktop portal's PipeWire remote could not be kept open.");
}

bool PortalSession::MovePointer(double x, double y) {
    const dbus::BusMessage call =
        bus_.NewCall(kPortalName, kPortalPath, kRemoteDesktop, "NotifyPointerMotionAbsolute");
    if (!call ||
        sd_bus_message_append(call.get(), "oa{sv}udd", session_path_.c_str(), 0, node_id_, x, y) < 0) {
        return false;
    }
    return bus_.Send(call);
}

bool PortalSession::SetButton(int evdev_button, bool pressed) {
    const dbus::BusMessage call =
        bus_.NewCall(kPortalName, kPortalPath, kRemoteDesktop, "NotifyPointerButton");
    if (!call || sd_bus_message_append(call.get(), "oa{sv}iu", session_path_.c_str(), 0, evdev_button,
                                       static_cast<std::uint32_t>(pressed ? 1 : 0)) < 0) {
        return false;
    }
    return bus_.Send(call);
}

// The portal answers a property read after the events sent before it, which
// it has then passed on to the compositor.
bool PortalSession::Confirm(std::chrono::milliseconds timeout) {
    const dbus::BusMessage call =
        bus_.NewCall(kPortalName, kPortalPath, "org.freedesktop.DBus.Properties", "Get");
    if (!call || sd_bus_message_append(call.get(), "ss", kRemoteDesktop, "version") < 0) return false;
    return bus_.Answered(call, timeout);
}

bool PortalSession::Closed() {
    // A lost connection counts as a closed session. closed_ is never set back to false, so later
    // calls agree and the destructor sends no Close.
    if (!bus_.DispatchPending()) closed_ = true;
    return closed_;
}

// Leaves -1 behind, so the destructor does not close what the receiver now owns. A second call
// would give -1, which StreamSource defines as the user's own daemon.
StreamSource PortalSession::TakeStream() { return StreamSource{std::exchange(pipewire_fd_, -1), node_id_}; }

}  // namespace vellumar::gnome
