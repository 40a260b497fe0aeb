#include "platform/wayland/kde/kwin_scripts.h"

#include <sys/eventfd.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <vector>

namespace vellumar::kde {

namespace {

using namespace std::chrono_literals;

constexpr const char* kKwin = "org.kde.KWin";
constexpr const char* kReportPath = "/org/vellumar10/Kwin";
constexpr const char* kReportInterface = "org.vellumar10.Kwin";
// KWin answers at once; a loaded one within a few seconds.
constexpr std::chrono::milliseconds kCallTimeout = 5s;
constexpr auto kFirstCallTimeout = 5s;

// Each %s is the unique bus name of the connection the calls come on. Numbers
// cross KWin's callDBus as doubles or as integers, by Qt's version.
// KWin before 6.1 has no edge barrier, and its options no such properties.
constexpr const char* kCursorSource =
    R"(// Reports the pointer's position and KWin's edge barrier to Vellumar10.
const known = typeof options !== "undefined" && options.edgeBarrier !== undefined;
function reportBarrier() {
    const width = known ? options.edgeBarrier : 0;
    const corners = known && options.cornerBarrier ? 1 : 0;
    callDBus("%s", "/org/vellumar10/Kwin", "org.vellumar10.Kwin", "Barrier", width, corners);
}
function report() {
    const position = workspace.cursorPos;
    callDBus("%s", "/org/vellumar10/Kwin", "org.vellumar10.Kwin", "Moved", position.x, position.y);
}
if (known) {
    options.edgeBarrierChanged.connect(reportBarrier);
    options.cornerBarrierChanged.connect(reportBarrier);
}
workspace.cursorPosChanged.connect(report);
reportBarrier();
report();
)";

// kglobalaccel keeps what a script registers, and the program unregisters
// it again once it gives Escape back. A killed program cannot: its script
// stays loaded and its shortcut keeps Esc from the other programs and from a
// later script of the same name. So each connection's shortcut has a name
// of its own (the unique name follows), and a replay unregisters those left
// over before it takes Esc (one replay runs on a desktop at a time;
// docs/behaviour.md, "What a killed program leaves held").
constexpr std::string_view kEscapeAction = "Vellumar10: stop the replay";
constexpr const char* kEscapeSource = R"(// Takes Escape while a Vellumar10 replay runs.
registerShortcut("Vellumar10: stop the replay %s", "Stops a Vellumar10 replay", "Escape", function() {
    callDBus("%s", "/org/vellumar10/Kwin", "org.vellumar10.Kwin", "Escape");
});
callDBus("%s", "/org/vellumar10/Kwin", "org.vellumar10.Kwin", "EscapeTaken");
)";

std::unique_ptr<dbus::Bus> OpenBus() {
    try {
        return dbus::Bus::OpenSession();
    } catch (const std::runtime_error& failure) {
        throw std::runtime_error(std::string("Cannot ask KWin for the pointer: ") + failure.what());
    }
}

// A call to KWin with up to two string arguments (types "", "s" or "ss");
// an empty message where it could not be built.
dbus::BusMessage KwinCall(dbus::Bus& bus, const char* destination, const std::string& path,
                          const char* interface, const char* member, const char* types = "",
                          const char* first = nullptr, const char* second = nullptr) {
    dbus::BusMessage call = bus.NewCall(destination, path, interface, member);
    const std::string_view kinds = types;
    if (call && kinds == "s" && sd_bus_message_append(call.get(), "s", first) < 0) return {};
    if (call && kinds == "ss" && sd_bus_message_append(call.get(), "ss", first, second) < 0) return {};
    return call;
}

// Calls KWin and waits for the answer; what names the request in the
// sentence thrown on failure. Both arguments are strings, second only where
// types is "ss".
dbus::BusMessage CallKwin(dbus::Bus& bus, const std::string& path, const char* interface, const char* member,
                          const std::string& what, const char* types = "", const char* first = nullptr,
                          const char* second = nullptr) {
    dbus::BusError error;
    dbus::BusMessage reply = bus.CallOrError(
        KwinCall(bus, kKwin, path, interface, member, types, first, second), kCallTimeout, error);
    if (reply) return reply;
    const bool absent =
        error.name == SD_BUS_ERROR_SERVICE_UNKNOWN || error.name == SD_BUS_ERROR_NAME_HAS_NO_OWNER;
    throw std::runtime_error(absent ? "KWin is not on the session bus, so it cannot " + what + "."
                                    : "KWin refused to " + what + " (" + error.message + ").");
}

std::filesystem::path ScriptFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime != nullptr && *runtime != '\0' ? std::filesystem::path(runtime)
                                                  : std::filesystem::temp_directory_path();
}

// The source with every %s the unique name, written where KWin can read it.
std::filesystem::path WriteScript(const std::string& name, const char* source,
                                  const std::string& unique_name) {
    std::string text;
    // Replaces by hand instead of using a printf call, so any other percent sign passes through
    // unchanged. With the name :1.42, callDBus("%s" becomes callDBus(":1.42". Looking at at[1] is
    // within bounds, as it is at worst the closing zero.
    for (const char* at = source; *at != '\0'; ++at) {
        if (at[0] == '%' && at[1] == 's') {
            text += unique_name;
            ++at;
        } else {
            text += *at;
        }
    }
    const std::filesystem::path file = ScriptFolder() / (name + ".js");
    std::ofstream out(file, std::ios::trunc);
    out << text;
    // Closed before the check, so that a write failing only when the buffer is flushed is noticed
    // too.
    out.close();
    if (!out) {
        throw std::runtime_error("Cannot write a KWin script to " + file.string() + ".");
    }
    return file;
}

// A script's two numbers, each as an integer or as a double (cut to a whole
// number).
std::optional<LayoutPoint> ReadTwoNumbers(sd_bus_message* call) {
    std::int32_t numbers[2] = {0, 0};
    for (std::int32_t& number : numbers) {
        char type = 0;
        if (sd_bus_message_peek_type(call, &type, nullptr) <= 0) return std::nullopt;
        if (type == SD_BUS_TYPE_INT32) {
            if (sd_bus_message_read_basic(call, type, &number) <= 0) return std::nullopt;
        } else if (type == SD_BUS_TYPE_DOUBLE) {
            double value = 0;
            if (sd_bus_message_read_basic(call, type, &value) <= 0) return std::nullopt;
            number = static_cast<std::int32_t>(value);
        } else {
            return std::nullopt;
        }
    }
    return LayoutPoint{numbers[0], numbers[1]};
}

}  // namespace

KwinScripts::KwinScripts(Handlers handlers) : handlers_(std::move(handlers)) {
    static std::atomic<unsigned> made{0};
    const std::string suffix = std::to_string(getpid()) + "-" + std::to_string(++made);
    cursor_name_ = "vellumar10-cursor-" + suffix;
    escape_name_ = "vellumar10-escape-" + suffix;
    try {
        control_ = OpenBus();
        reports_ = OpenBus();
        try {
            unique_name_ = reports_->UniqueName();
            object_ = reports_->ServeObject(kReportPath, [this](sd_bus_message* call) { return Take(call); });
        } catch (const std::runtime_error&) {
            throw std::runtime_error("Cannot take KWin's reports of the pointer on the session bus.");
        }
        stop_event_ = eventfd(0, EFD_CLOEXEC);
        if (stop_event_ < 0) {
            throw std::runtime_error("Cannot start the reader of KWin's reports of the pointer.");
        }
        listener_ = std::thread(&KwinScripts::Listen, this);
        std::lock_guard lock(control_mutex_);
        Load(cursor_name_, kCursorSource, reported_, "run the script that reads the pointer");
    } catch (...) {
        Close();
        throw;
    }
}

KwinScripts::~KwinScripts() { Close(); }

bool KwinScripts::TakeEscape() {
    std::lock_guard lock(control_mutex_);
    if (escape_loaded_) {
        return true;
    }
    escape_taken_ = false;
    ForgetLeftOverEscapes();
    try {
        Load(escape_name_, kEscapeSource, escape_taken_, "take Escape");
    } catch (const std::runtime_error&) {
        return false;
    }
    escape_loaded_ = true;
    return true;
}

void KwinScripts::GiveBackEscape() {
    std::lock_guard lock(control_mutex_);
    if (escape_loaded_) {
        Unload(escape_name_);
        ForgetEscape();
        escape_loaded_ = false;
    }
}

void KwinScripts::ForgetEscape() {
    // KWin's scripts' shortcuts belong to KWin's component; unregistered, the
    // key is no longer KWin's, and no trace stays in the person's settings.
    const std::string action = std::string(kEscapeAction) + " " + unique_name_;
    control_->Send(KwinCall(*control_, "org.kde.kglobalaccel", "/kglobalaccel", "org.kde.KGlobalAccel",
                            "unregister", "ss", "kwin", action.c_str()));
}

// Waited for, so that Esc is free before this program's script asks for it.
// The scripts stay loaded, holding a shortcut without a key: KWin numbers a
// script by how many are loaded, so unloading another program's would give
// the next one loaded the number of one still there.
void KwinScripts::ForgetLeftOverEscapes() {
    dbus::BusError error;
    const dbus::BusMessage names =
        control_->CallOrError(KwinCall(*control_, "org.kde.kglobalaccel", "/component/kwin",
                                       "org.kde.kglobalaccel.Component", "shortcutNames"),
                              kCallTimeout, error);
    if (!names) {
        return;
    }
    if (sd_bus_message_enter_container(names.get(), 'a', "s") > 0) {
        const char* name = nullptr;
        while (sd_bus_message_read(names.get(), "s", &name) > 0) {
            if (std::string_view(name).starts_with(kEscapeAction)) {
                control_->CallOrError(KwinCall(*control_, "org.kde.kglobalaccel", "/kglobalaccel",
                                               "org.kde.KGlobalAccel", "unregister", "ss", "kwin", name),
                                      kCallTimeout, error);
            }
        }
    }
}

void KwinScripts::Load(const std::string& name, const char* source, std::atomic<bool>& flag,
                       const char* what) {
    const std::filesystem::path file = WriteScript(name, source, unique_name_);
    try {
        const dbus::BusMessage loaded =
            CallKwin(*control_, "/Scripting", "org.kde.kwin.Scripting", "loadScript",
                     std::string("load the script to ") + what, "ss", file.c_str(), name.c_str());
        std::int32_t id = -1;
        sd_bus_message_read(loaded.get(), "i", &id);
        if (id < 0) {
            throw std::runtime_error(std::string("KWin refused to load the script to ") + what + ".");
        }
        // Plasma 6 names a script's object /Scripting/ScriptN, Plasma 5 /N.
        const std::string number = std::to_string(id);
        const std::string running = std::string("start the script to ") + what;
        try {
            CallKwin(*control_, "/Scripting/Script" + number, "org.kde.kwin.Script", "run", running);
        } catch (const std::runtime_error&) {
            CallKwin(*control_, "/" + number, "org.kde.kwin.Script", "run", running);
        }
        const auto deadline = std::chrono::steady_clock::now() + kFirstCallTimeout;
        while (!flag && !lost_ && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(1ms);
        }
        if (!flag) {
            Unload(name);
            throw std::runtime_error(std::string("KWin's script to ") + what +
                                     " did not answer within five seconds.");
        }
    } catch (...) {
        std::filesystem::remove(file);
        throw;
    }
    // KWin has read the file once the script calls.
    std::filesystem::remove(file);
}

void KwinScripts::Unload(const std::string& name) {
    // Not waited for: a KWin that hangs must not hold the program up, and
    // one that is gone has unloaded it.
    control_->Send(KwinCall(*control_, kKwin, "/Scripting", "org.kde.kwin.Scripting", "unloadScript", "s",
                            name.c_str()));
}

void KwinScripts::Close() {
    if (control_ != nullptr) {
        std::lock_guard lock(control_mutex_);
        if (escape_loaded_) {
            Unload(escape_name_);
            ForgetEscape();
        }
        Unload(cursor_name_);
    }
    if (listener_.joinable()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(stop_event_, &one, sizeof one);
        listener_.join();
    }
    if (stop_event_ >= 0) {
        close(stop_event_);
        stop_event_ = -1;
    }
    object_ = dbus::ServedObject();
    reports_.reset();
    control_.reset();
}

int KwinScripts::Take(sd_bus_message* call) {
    if (sd_bus_message_is_method_call(call, kReportInterface, "Escape")) {
        handlers_.escape();
    } else if (sd_bus_message_is_method_call(call, kReportInterface, "EscapeTaken")) {
        escape_taken_ = true;
    } else if (sd_bus_message_is_method_call(call, kReportInterface, "Moved")) {
        const std::optional<LayoutPoint> point = ReadTwoNumbers(call);
        if (!point)
            return sd_bus_reply_method_errorf(call, SD_BUS_ERROR_INVALID_ARGS, "Moved takes two numbers");
        handlers_.moved(*point);
        reported_ = true;
    } else if (sd_bus_message_is_method_call(call, kReportInterface, "Barrier")) {
        const std::optional<LayoutPoint> numbers = ReadTwoNumbers(call);
        if (!numbers)
            return sd_bus_reply_method_errorf(call, SD_BUS_ERROR_INVALID_ARGS, "Barrier takes two numbers");
        handlers_.barrier({.width = numbers->x, .corners = numbers->y != 0});
    } else {
        return 0;
    }
    return sd_bus_reply_method_return(call, nullptr);
}

void KwinScripts::Listen() {
    for (;;) {
        if (!reports_->DispatchPending()) {
            lost_ = true;
            return;
        }
        switch (reports_->WaitUnless(stop_event_)) {
            case dbus::Bus::Woken::Message: break;
            case dbus::Bus::Woken::Stop: return;
            case dbus::Bus::Woken::Lost: lost_ = true; return;
        }
    }
}

}  // namespace vellumar::kde
