/*
 * Has KWin run a small script that calls back over the session bus with the pointer's position,
 * and hands those positions to a handler. The constructor opens two connections: control_ carries
 * the calls to KWin, and reports_ holds the object the script calls. A listener thread serves
 * reports_ in Listen, which leads to Take for an incoming call. The constructor returns only once
 * a first report has come; Unload takes everything down again, from the destructor or when the
 * constructor fails.
 */
#include "platform/wayland/kde/cursor_script.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace vellumar::kde {

namespace {

using namespace std::chrono_literals;

constexpr const char* kKwin = "org.kde.KWin";
constexpr const char* kReportPath = "/org/vellumar10/Cursor";
constexpr const char* kReportInterface = "org.vellumar10.Cursor";
// KWin answers at once; a loaded one within a few seconds.
constexpr std::chrono::microseconds kCallTimeout = 5s;
constexpr auto kFirstReportTimeout = 5s;

// Numbers cross KWin's callDBus as doubles or as integers, by Qt's version.
const char* kScript = R"(// Reports the pointer's position to a Vellumar10 replay.
function report() {
    const position = workspace.cursorPos;
    callDBus("%s", "%s", "%s", "Moved", position.x, position.y);
}
workspace.cursorPosChanged.connect(report);
report();
)";

// sd_bus_open_user makes a new connection at each call, which lets control_ and reports_ be used
// on different threads. The timeout bounds the blocking calls made on it.
sd_bus* OpenBus(const char* role) {
    sd_bus* bus = nullptr;
    if (const int result = sd_bus_open_user(&bus); result < 0) {
        throw std::runtime_error(std::string("Cannot reach the session bus for ") + role + " (" +
                                 std::strerror(-result) + ").");
    }
    sd_bus_set_method_call_timeout(bus, kCallTimeout.count());
    return bus;
}

// Sends a call to KWin and waits for its answer; what names it in the sentence
// thrown on failure.
sd_bus_message* CallKwin(sd_bus* bus, const std::string& path, const char* interface, const char* member,
                         const char* what, const char* types = nullptr, const char* first = nullptr,
                         const char* second = nullptr) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    int result = 0;
    // sd_bus_call_method is variadic and reads as many arguments as types names, so each branch
    // passes exactly those: "ss" needs both first and second.
    if (types == nullptr) {
        result = sd_bus_call_method(bus, kKwin, path.c_str(), interface, member, &error, &reply, nullptr);
    } else if (second == nullptr) {
        result =
            sd_bus_call_method(bus, kKwin, path.c_str(), interface, member, &error, &reply, types, first);
    } else {
        result = sd_bus_call_method(bus, kKwin, path.c_str(), interface, member, &error, &reply, types, first,
                                    second);
    }
    if (result < 0) {
        const bool absent = sd_bus_error_has_name(&error, SD_BUS_ERROR_SERVICE_UNKNOWN) ||
                            sd_bus_error_has_name(&error, SD_BUS_ERROR_NAME_HAS_NO_OWNER);
        std::string sentence =
            absent ? std::string("KWin is not on the session bus, so ") + what + "."
                   : std::string("KWin refused to ") + what + " (" +
                         (error.message != nullptr ? error.message : std::strerror(-result)) + ").";
        // Freed only after the sentence is built, because error.message belongs to the error.
        sd_bus_error_free(&error);
        throw std::runtime_error(sentence);
    }
    sd_bus_error_free(&error);
    // The caller owns this reference and must unref it.
    return reply;
}

std::filesystem::path ScriptFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime != nullptr && *runtime != '\0' ? std::filesystem::path(runtime)
                                                  : std::filesystem::temp_directory_path();
}

std::string WriteScript(const std::string& plugin_name, const char* unique_name) {
    const std::filesystem::path file = ScriptFolder() / (plugin_name + ".js");
    std::ofstream out(file, std::ios::trunc);
    // The format's three %s are counted too, so the buffer has six bytes more than the text and
    // its final zero need.
    std::vector<char> text(std::strlen(kScript) + std::strlen(unique_name) + std::strlen(kReportPath) +
                           std::strlen(kReportInterface) + 1);
    // With the connection's unique name as destination, the script's calls reach reports_ without
    // a well-known name being claimed.
    std::snprintf(text.data(), text.size(), kScript, unique_name, kReportPath, kReportInterface);
    out << text.data();
    // Closing flushes the buffered text, so a failed write shows in the test that follows.
    out.close();
    if (!out) {
        throw std::runtime_error("Cannot write the KWin script that reads the pointer to " + file.string() +
                                 ".");
    }
    return file.string();
}

}  // namespace

CursorScript::CursorScript(Handler handler) : handler_(std::move(handler)) {
    static std::atomic<unsigned> loaded{0};
    // The name must differ between processes and between objects of one process, as it also names
    // the file: process 4321 gets vellumar10-cursor-4321-1, then vellumar10-cursor-4321-2.
    plugin_name_ = "vellumar10-cursor-" + std::to_string(getpid()) + "-" + std::to_string(++loaded);
    try {
        control_ = OpenBus("KWin's scripts");
        reports_ = OpenBus("the pointer's reports");
        const char* unique_name = nullptr;
        // The object is added before the listener starts, while this thread may still use
        // reports_. unique_name points into the connection and lives as long as it does.
        if (sd_bus_get_unique_name(reports_, &unique_name) < 0 ||
            sd_bus_add_object(
                reports_, &object_, kReportPath,
                [](sd_bus_message* call, void* data, sd_bus_error*) {
                    return static_cast<CursorScript*>(data)->Take(call);
                },
                this) < 0) {
            throw std::runtime_error("Cannot take the pointer's reports on the session bus.");
        }
        stop_event_ = eventfd(0, EFD_CLOEXEC);
        if (stop_event_ < 0) {
            throw std::runtime_error("Cannot start the reader of the pointer's reports.");
        }
        // From here until Unload has joined the thread, only the listener may process reports_. It
        // has to run before the wait below, since Take sets reported_ on it.
        listener_ = std::thread(&CursorScript::Listen, this);
        const std::string file = WriteScript(plugin_name_, unique_name);
        const char* what = "load the script that reads the pointer";
        sd_bus_message* loaded_reply = nullptr;
        try {
            loaded_reply = CallKwin(control_, "/Scripting", "org.kde.kwin.Scripting", "loadScript", what,
                                    "ss", file.c_str(), plugin_name_.c_str());
        } catch (...) {
            std::filesystem::remove(file);
            throw;
        }
        // Stays -1 when the answer holds no integer, so that case is refused like a negative id
        // from KWin.
        std::int32_t id = -1;
        sd_bus_message_read(loaded_reply, "i", &id);
        sd_bus_message_unref(loaded_reply);
        if (id < 0) {
            std::filesystem::remove(file);
            throw std::runtime_error("KWin refused to load the script that reads the pointer.");
        }
        // Plasma 6 names a script's object /Scripting/ScriptN, Plasma 5 /N.
        const std::string number = std::to_string(id);
        // For id 3 this tries /Scripting/Script3, then /3; only a failure of the second call
        // leaves the constructor.
        try {
            sd_bus_message_unref(CallKwin(control_, "/Scripting/Script" + number, "org.kde.kwin.Script",
                                          "run", "run the script that reads the pointer"));
        } catch (const std::runtime_error&) {
            sd_bus_message_unref(CallKwin(control_, "/" + number, "org.kde.kwin.Script", "run",
                                          "run the script that reads the pointer"));
        }
        const auto deadline = std::chrono::steady_clock::now() + kFirstReportTimeout;
        // A lost connection ends the wait early, as no report can come after it.
        while (!reported_ && !lost_ && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(2ms);
        }
        // KWin has read the file once the script reports.
        std::filesystem::remove(file);
        if (!reported_) {
            throw std::runtime_error(
                "KWin's script that reads the pointer did not report within five seconds.");
        }
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, and destroying a
        // thread that is still joinable would end the program.
        Unload();
        throw;
    }
}

CursorScript::~CursorScript() { Unload(); }

// May meet a half-built object, so it checks what was set up; the sd-bus unref calls accept null.
// The listener is joined before anything it uses is closed.
void CursorScript::Unload() {
    if (control_ != nullptr) {
        // Not waited for: a KWin that hangs must not hold the program's end,
        // and one that is gone has unloaded it.
        sd_bus_call_method_async(control_, nullptr, kKwin, "/Scripting", "org.kde.kwin.Scripting",
                                 "unloadScript", nullptr, nullptr, "s", plugin_name_.c_str());
    }
    if (listener_.joinable()) {
        const std::uint64_t one = 1;
        // Listen does not read the event, so it stays readable and is noticed even if the thread
        // is busy with a message now.
        [[maybe_unused]] const ssize_t written = write(stop_event_, &one, sizeof one);
        listener_.join();
    }
    if (stop_event_ >= 0) {
        close(stop_event_);
        stop_event_ = -1;
    }
    // The slot holds this as its data and goes before its connection. The unref calls return null,
    // which clears the fields.
    object_ = sd_bus_slot_unref(object_);
    reports_ = sd_bus_flush_close_unref(reports_);
    // The flush writes out the unloadScript call queued above before the connection closes.
    control_ = sd_bus_flush_close_unref(control_);
}

int CursorScript::Take(sd_bus_message* call) {
    // Zero tells sd-bus that the message was not handled here.
    if (!sd_bus_message_is_method_call(call, kReportInterface, "Moved")) {
        return 0;
    }
    const std::string_view types = sd_bus_message_get_signature(call, 1);
    LayoutPoint point;
    if (types == "ii") {
        sd_bus_message_read(call, "ii", &point.x, &point.y);
    } else if (types == "dd") {
        double x = 0;
        double y = 0;
        sd_bus_message_read(call, "dd", &x, &y);
        // The casts cut off the fraction toward zero: 12.9 becomes 12.
        point = {static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
    } else {
        return sd_bus_reply_method_errorf(call, SD_BUS_ERROR_INVALID_ARGS, "Moved takes two numbers");
    }
    // Runs on the listener thread, and before reported_ is set, so the handler has had a position
    // by the time the constructor returns.
    handler_(point);
    reported_ = true;
    return sd_bus_reply_method_return(call, nullptr);
}

void CursorScript::Listen() {
    for (;;) {
        int processed = 0;
        // Emptied before polling, because sd-bus may already have read messages into its own
        // queue, for which the socket would not wake poll.
        while ((processed = sd_bus_process(reports_, nullptr)) > 0) {}
        if (processed < 0) {
            lost_ = true;
            return;
        }
        // Asked anew each round: sd-bus also wants to know when the socket is writable while
        // replies are waiting to go out.
        const int events = sd_bus_get_events(reports_);
        if (events < 0) {
            lost_ = true;
            return;
        }
        pollfd watched[2] = {{sd_bus_get_fd(reports_), static_cast<short>(events), 0},
                             {stop_event_, POLLIN, 0}};
        if (poll(watched, 2, -1) < 0 && errno != EINTR) {
            lost_ = true;
            return;
        }
        if ((watched[1].revents & POLLIN) != 0) {
            return;
        }
    }
}

}  // namespace vellumar::kde
