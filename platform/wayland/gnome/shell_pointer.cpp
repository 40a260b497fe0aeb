#include "platform/wayland/gnome/shell_pointer.h"

#include <systemd/sd-bus.h>

#include <chrono>
#include <optional>

namespace vellumar::gnome {

namespace {

using namespace std::chrono_literals;

const std::string kShellName = "org.gnome.Shell";
const std::string kWatchPath = "/org/gnome/Shell/Extensions/Vellumar10Pointer";
constexpr const char* kWatchInterface = "org.gnome.Shell.Extensions.Vellumar10Pointer";
// A Shell busy painting answers within milliseconds; one that takes longer is
// frozen, and a recording is better ended than stuck.
constexpr auto kCallTimeout = 2s;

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

// The answer, or an empty message and the refusal in why_not.
dbus::BusMessage OpenWatch(dbus::Bus& bus, std::string& why_not) {
    dbus::BusError error;
    dbus::BusMessage reply = bus.CallOrError(
        bus.NewCall(kShellName, kWatchPath, kWatchInterface, "OpenWatch"), kCallTimeout, error);
    if (!reply) why_not = RefusalOf(error);
    return reply;
}

}  // namespace

std::unique_ptr<ShellPointer> ShellPointer::Open(dbus::Bus& bus, std::string& why_not) {
    const dbus::BusMessage reply = OpenWatch(bus, why_not);
    if (!reply) return nullptr;
    auto pointer =
        std::unique_ptr<ShellPointer>(new ShellPointer(bus, sd_bus_message_get_sender(reply.get())));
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
    if (!OpenWatch(bus_, why_not)) {
        ended_ = why_not;
        return false;
    }
    ended_.clear();
    watching_ = true;
    return true;
}

// Without waiting for the answer: the watch would end with the connection
// anyway, and this takes the indicator off the top bar at once.
void ShellPointer::Close() {
    if (!watching_) return;
    escape_held_ = false;
    watching_ = false;
    bus_.Send(bus_.NewCall(kShellName, kWatchPath, kWatchInterface, "CloseWatch"));
}

bool ShellPointer::CallWatch(const char* member, dbus::BusMessage* reply) {
    if (!watching_) return false;
    dbus::BusError error;
    dbus::BusMessage answer =
        bus_.CallOrError(bus_.NewCall(kShellName, kWatchPath, kWatchInterface, member), kCallTimeout, error);
    if (!answer) {
        ended_ = WhyWatchEnded(bus_, error);
        watching_ = false;
        escape_held_ = false;
        return false;
    }
    if (reply != nullptr) *reply = std::move(answer);
    return true;
}

std::optional<PointerReading> ShellPointer::Read() {
    dbus::BusMessage reply;
    if (!Watch() || !CallWatch("ReadPointer", &reply)) return std::nullopt;
    std::int32_t x = 0;
    std::int32_t y = 0;
    int left = 0;
    int right = 0;
    std::uint32_t left_presses = 0;
    std::uint32_t right_presses = 0;
    if (sd_bus_message_read(reply.get(), "iibbuu", &x, &y, &left, &right, &left_presses, &right_presses) <
        0) {
        ended_ =
            "The Vellumar10 GNOME Shell extension answered a reading of the pointer with something else.";
        return std::nullopt;
    }
    PointerReading reading;
    reading.position = Pixel{x, y};
    reading.left = left != 0;
    reading.right = right != 0;
    reading.left_presses = left_presses;
    reading.right_presses = right_presses;
    return reading;
}

bool ShellPointer::HoldEscape() {
    escape_pressed_ = false;
    escape_held_ = Watch() && CallWatch("GrabEscape", nullptr);
    return escape_held_;
}

void ShellPointer::ReleaseEscape() {
    if (!escape_held_) return;
    escape_held_ = false;
    CallWatch("ReleaseEscape", nullptr);
}

bool ShellPointer::TakeEscape() {
    if (!escape_held_) return false;
    if (!bus_.DispatchPending()) return false;
    const bool pressed = escape_pressed_;
    escape_pressed_ = false;
    return pressed;
}

}  // namespace vellumar::gnome
