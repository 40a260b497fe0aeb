#include "tests/gnome/bare_remote_desktop.h"

#include <systemd/sd-bus.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace vellumar::testing {

namespace {

// Each of these serves as bus name and as interface name in the calls below.
constexpr const char* kRemoteDesktop = "org.gnome.Mutter.RemoteDesktop";
constexpr const char* kSession = "org.gnome.Mutter.RemoteDesktop.Session";
constexpr const char* kScreenCast = "org.gnome.Mutter.ScreenCast";

// sd-bus reports failure as a negative errno value, so the sign is turned before the text is
// looked up. Zero and positive results count as success.
void Check(int result, const char* what) {
    if (result < 0) throw std::runtime_error(std::string(what) + ": " + std::strerror(-result));
}

// Takes over the reply and releases it. The path points into the message, so it is copied before
// the unref.
std::string ReadPath(sd_bus_message* reply, const char* what) {
    const char* path = nullptr;
    Check(sd_bus_message_read(reply, "o", &path), what);
    std::string text = path;
    sd_bus_message_unref(reply);
    return text;
}

}  // namespace

BareRemoteDesktop::BareRemoteDesktop() {
    Check(sd_bus_open_user(&bus_), "no session bus");
    sd_bus_message* reply = nullptr;
    Check(sd_bus_call_method(bus_, kRemoteDesktop, "/org/gnome/Mutter/RemoteDesktop", kRemoteDesktop,
                             "CreateSession", nullptr, &reply, ""),
          "no remote desktop session");
    session_ = ReadPath(reply, "no remote desktop session");
    char* id = nullptr;
    Check(sd_bus_get_property_string(bus_, kRemoteDesktop, session_.c_str(), kSession, "SessionId", nullptr,
                                     &id),
          "no session id");
    const std::string session_id = id;
    // sd-bus allocates the property string and leaves it to the caller to free.
    std::free(id);
    // The dictionary has one entry: its key, the variant's type "s" and the value.
    Check(
        sd_bus_call_method(bus_, kScreenCast, "/org/gnome/Mutter/ScreenCast", kScreenCast, "CreateSession",
                           nullptr, &reply, "a{sv}", 1, "remote-desktop-session-id", "s", session_id.c_str()),
        "no screen cast session");
    const std::string cast = ReadPath(reply, "no screen cast session");
    Check(sd_bus_call_method(bus_, kScreenCast, cast.c_str(), "org.gnome.Mutter.ScreenCast.Session",
                             "RecordMonitor", nullptr, &reply, "sa{sv}", "", 0),
          "no stream of the monitor");
    stream_ = ReadPath(reply, "no stream of the monitor");
    // Started last, once the stream exists that the motions name.
    Check(sd_bus_call_method(bus_, kRemoteDesktop, session_.c_str(), kSession, "Start", nullptr, nullptr, ""),
          "the session did not start");
}

BareRemoteDesktop::~BareRemoteDesktop() {
    // The result is ignored, because a destructor must not throw.
    sd_bus_call_method(bus_, kRemoteDesktop, session_.c_str(), kSession, "Stop", nullptr, nullptr, "");
    sd_bus_flush_close_unref(bus_);
}

// The coordinates are relative to the stream, and no answer is awaited, so a refusal by mutter is
// not noticed here.
void BareRemoteDesktop::Move(double x, double y) {
    sd_bus_message* call = nullptr;
    Check(sd_bus_message_new_method_call(bus_, &call, kRemoteDesktop, session_.c_str(), kSession,
                                         "NotifyPointerMotionAbsolute"),
          "no message");
    sd_bus_message_append(call, "sdd", stream_.c_str(), x, y);
    sd_bus_message_set_expect_reply(call, 0);
    const int sent = sd_bus_send(bus_, call, nullptr);
    // Released before the result is checked, so the message is freed even when Check throws.
    sd_bus_message_unref(call);
    Check(sent, "the motion was not sent");
}

void BareRemoteDesktop::PressEscape() {
    constexpr std::uint32_t kEscapeKeysym = 0xff1b;
    for (const int pressed : {1, 0}) {
        Check(sd_bus_call_method(bus_, kRemoteDesktop, session_.c_str(), kSession, "NotifyKeyboardKeysym",
                                 nullptr, nullptr, "ub", kEscapeKeysym, pressed),
              "Esc was not sent");
    }
}

}  // namespace vellumar::testing
