#include "platform/wayland/gnome/shell_pointer.h"

#include <sys/socket.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <thread>

namespace vellumar::gnome {

namespace {

using namespace std::chrono_literals;

const std::string kShellName = "org.gnome.Shell";
const std::string kWatchPath = "/org/gnome/Shell/Extensions/Vellumar10Pointer";
constexpr const char* kWatchInterface = "org.gnome.Shell.Extensions.Vellumar10Pointer";
// A Shell busy painting answers within milliseconds; one that takes longer is
// frozen, and a recording is better ended than stuck. A Shell that has
// written nothing to a watch for as long is frozen too: it writes at least
// twice a second.
constexpr auto kCallTimeout = 2s;
// A Shell that ended closes its end of the socket at once, and leaves the bus
// a moment later.
constexpr auto kLeavingBus = 200ms;

// What the extension writes to a watch's socket (extension/pointer_watch.js):
// one datagram per record, in the machine's order.
enum class RecordKind : std::uint32_t {
    // The pointer after an event that reached the Shell: from the primary
    // monitor's corner, with the buttons after and before it.
    Pointer = 0,
    // The extension is being disabled; nothing follows.
    Unloaded = 1,
    // Nothing happened, and the Shell still runs.
    Alive = 2,
};
constexpr std::uint32_t kLeftBit = 1;
constexpr std::uint32_t kRightBit = 2;
struct Record {
    RecordKind kind = RecordKind::Alive;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t buttons = 0;
    std::uint32_t old_buttons = 0;
};

// The extension's own sentence when it refuses this program; else how to
// enable it, since it is then absent or not enabled.
std::string RefusalOf(const dbus::BusError& error) {
    if (error.name == std::string(kWatchInterface) + ".Refused") return error.message;
    return std::string(
               "GNOME lets a program read the pointer only through the Vellumar10 GNOME Shell extension: "
               "run \"gnome-extensions enable ") +
           kExtensionUuid + "\", then log out and in again.";
}

// Whether GNOME Shell's screen shield is up; nothing when the Shell does not
// say.
std::optional<bool> ScreenLocked(dbus::Bus& bus) {
    dbus::BusError error;
    const dbus::BusMessage reply = bus.CallOrError(
        bus.NewCall("org.gnome.ScreenSaver", "/org/gnome/ScreenSaver", "org.gnome.ScreenSaver", "GetActive"),
        kCallTimeout, error);
    int active = 0;
    if (!reply || sd_bus_message_read(reply.get(), "b", &active) < 0) return std::nullopt;
    return active != 0;
}

// What a failed call of a watch shows, in one sentence: the extension's
// object gone (disabled, by the screen lock or by hand), the watch gone (an
// enable in between), the Shell gone from the bus, or the Shell silent.
std::string WhyWatchEnded(dbus::Bus& bus, const dbus::BusError& error) {
    const std::string& name = error.name;
    if (name == std::string(kWatchInterface) + ".Ended") return error.message;
    if (name == SD_BUS_ERROR_UNKNOWN_METHOD || name == SD_BUS_ERROR_UNKNOWN_OBJECT ||
        name == SD_BUS_ERROR_UNKNOWN_INTERFACE) {
        const std::optional<bool> locked = ScreenLocked(bus);
        if (locked == true)
            return "GNOME Shell disabled the Vellumar10 extension, as it does while the screen is locked.";
        if (locked == false)
            return "The Vellumar10 GNOME Shell extension was disabled while the screen is not locked (by "
                   "gnome-extensions disable or the Extensions app).";
        return "The Vellumar10 GNOME Shell extension was disabled (GNOME Shell does that while the screen is "
               "locked, gnome-extensions disable at any time).";
    }
    if (name == std::string(kWatchInterface) + ".NoWatch") {
        return "The Vellumar10 GNOME Shell extension was disabled and enabled again, which ended the watch "
               "(GNOME Shell does that when the screen locks and unlocks).";
    }
    const bool silent = name.empty() || name == SD_BUS_ERROR_NO_REPLY || name == SD_BUS_ERROR_TIMEOUT;
    if (name == SD_BUS_ERROR_SERVICE_UNKNOWN || name == SD_BUS_ERROR_NAME_HAS_NO_OWNER ||
        (silent && !bus.Reachable(kShellName))) {
        return "GNOME Shell left the session bus (it ended or is restarting), and the Vellumar10 extension "
               "with it.";
    }
    if (silent) {
        return "GNOME Shell did not answer the Vellumar10 extension's call within " +
               std::to_string(std::chrono::duration_cast<std::chrono::seconds>(kCallTimeout).count()) +
               " seconds: it is frozen or starved of the processor.";
    }
    return "The Vellumar10 GNOME Shell extension stopped answering (" +
           (error.message.empty() ? error.name : error.message) + ").";
}

// Why the Shell closed its end of a watch's socket.
std::string WhyClosed(dbus::Bus& bus) {
    const auto deadline = std::chrono::steady_clock::now() + kLeavingBus;
    while (bus.Reachable(kShellName)) {
        if (std::chrono::steady_clock::now() >= deadline)
            return "The Vellumar10 GNOME Shell extension ended the watch of the pointer, since this program "
                   "fell behind in reading it.";
        std::this_thread::sleep_for(10ms);
    }
    return WhyWatchEnded(bus, dbus::BusError{SD_BUS_ERROR_SERVICE_UNKNOWN, ""});
}

struct OpenedWatch {
    dbus::BusMessage reply;
    // This end of the watch's socket; the Shell holds the other.
    int socket = -1;
};

// The answer and the socket, or an empty answer and the refusal in why_not.
OpenedWatch OpenWatch(dbus::Bus& bus, std::string& why_not) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0) {
        why_not = std::string("Cannot make a socket for the readings of the pointer (") +
                  std::strerror(errno) + ").";
        return {};
    }
    dbus::BusMessage call = bus.NewCall(kShellName, kWatchPath, kWatchInterface, "OpenWatch");
    // The call holds a copy of the Shell's end.
    if (call) sd_bus_message_append(call.get(), "h", ends[1]);
    close(ends[1]);
    dbus::BusError error;
    OpenedWatch opened{bus.CallOrError(call, kCallTimeout, error), ends[0]};
    if (!opened.reply) {
        why_not = RefusalOf(error);
        close(opened.socket);
        opened.socket = -1;
    }
    return opened;
}

}  // namespace

std::unique_ptr<ShellPointer> ShellPointer::Open(dbus::Bus& bus, std::string& why_not) {
    const OpenedWatch opened = OpenWatch(bus, why_not);
    if (!opened.reply) return nullptr;
    auto pointer =
        std::unique_ptr<ShellPointer>(new ShellPointer(bus, sd_bus_message_get_sender(opened.reply.get())));
    pointer->socket_ = opened.socket;
    pointer->watching_ = true;
    pointer->Close();
    return pointer;
}

ShellPointer::ShellPointer(dbus::Bus& bus, std::string shell) : bus_(bus), shell_(std::move(shell)) {
    escape_match_ = bus_.MatchSignal(shell_, kWatchPath, kWatchInterface, "EscapePressed",
                                     [this](sd_bus_message*) { escape_pressed_ = true; });
}

ShellPointer::~ShellPointer() { Close(); }

bool ShellPointer::Watch() {
    if (watching_) return true;
    std::string why_not;
    const OpenedWatch opened = OpenWatch(bus_, why_not);
    if (!opened.reply) {
        ended_ = why_not;
        return false;
    }
    ended_.clear();
    socket_ = opened.socket;
    heard_ = std::chrono::steady_clock::now();
    state_ = PointerReading{};
    watching_ = true;
    return true;
}

// Without waiting for the answer: the watch would end with the connection
// anyway, and this takes the indicator off the top bar at once.
void ShellPointer::Close() {
    if (!watching_) return;
    escape_held_ = false;
    watching_ = false;
    close(socket_);
    socket_ = -1;
    bus_.Send(bus_.NewCall(kShellName, kWatchPath, kWatchInterface, "CloseWatch"));
}

void ShellPointer::EndWatch(const std::string& why) {
    ended_ = why;
    watching_ = false;
    escape_held_ = false;
    close(socket_);
    socket_ = -1;
}

bool ShellPointer::CallWatch(const char* member) {
    if (!watching_) return false;
    dbus::BusError error;
    if (!bus_.CallOrError(bus_.NewCall(kShellName, kWatchPath, kWatchInterface, member), kCallTimeout,
                          error)) {
        EndWatch(WhyWatchEnded(bus_, error));
        return false;
    }
    return true;
}

bool ShellPointer::TakeRecords() {
    const auto now = std::chrono::steady_clock::now();
    for (;;) {
        Record record;
        const ssize_t size = recv(socket_, &record, sizeof record, MSG_DONTWAIT);
        if (size < 0 && errno == EINTR) continue;
        if (size < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (size == 0 || size < 0) {
            EndWatch(WhyClosed(bus_));
            return false;
        }
        if (size != sizeof record) {
            EndWatch(
                "The Vellumar10 GNOME Shell extension wrote something else than a reading of the pointer.");
            return false;
        }
        heard_ = now;
        if (record.kind == RecordKind::Unloaded) {
            // Enabled again by now (as the screen lock may do quickly in a
            // row), the extension answers, with no watch for this program.
            dbus::BusError error;
            if (bus_.CallOrError(bus_.NewCall(kShellName, kWatchPath, kWatchInterface, "CloseWatch"),
                                 kCallTimeout, error)) {
                error.name = std::string(kWatchInterface) + ".NoWatch";
            }
            EndWatch(WhyWatchEnded(bus_, error));
            return false;
        }
        if (record.kind != RecordKind::Pointer) continue;
        state_.position = Pixel{record.x, record.y};
        const std::uint32_t pressed = record.buttons & ~record.old_buttons;
        if (pressed & kLeftBit) ++state_.left_presses;
        if (pressed & kRightBit) ++state_.right_presses;
        state_.left = (record.buttons & kLeftBit) != 0;
        state_.right = (record.buttons & kRightBit) != 0;
    }
    if (now - heard_ > kCallTimeout) {
        EndWatch(WhyWatchEnded(bus_, dbus::BusError{SD_BUS_ERROR_NO_REPLY, ""}));
        return false;
    }
    return true;
}

std::optional<PointerReading> ShellPointer::Read() {
    if (!Watch() || !TakeRecords()) return std::nullopt;
    PointerReading reading = state_;
    state_.left_presses = 0;
    state_.right_presses = 0;
    return reading;
}

bool ShellPointer::HoldEscape() {
    escape_pressed_ = false;
    escape_held_ = Watch() && CallWatch("GrabEscape");
    return escape_held_;
}

void ShellPointer::ReleaseEscape() {
    if (!escape_held_) return;
    escape_held_ = false;
    CallWatch("ReleaseEscape");
}

bool ShellPointer::TakeEscape() {
    if (!escape_held_) return false;
    // The signal's handler runs inside this call, so the flag is up to date only after it. Several
    // presses since the last call count as one.
    if (!bus_.DispatchPending()) return false;
    const bool pressed = escape_pressed_;
    escape_pressed_ = false;
    return pressed;
}

}  // namespace vellumar::gnome
