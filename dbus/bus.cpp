#include "dbus/bus.h"

#include <poll.h>
#include <systemd/sd-bus.h>

#include <cerrno>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace vellumar::dbus {

namespace {

std::uint64_t MicrosecondsUntil(Deadline deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
    return static_cast<std::uint64_t>(std::max<std::int64_t>(left.count(), 0));
}

int RunHandler(sd_bus_message* message, void* userdata, sd_bus_error*) {
    return (*static_cast<BusSlot::Handler*>(userdata))(message);
}

// what, followed by what the service or sd-bus said; frees the error.
[[noreturn]] void ThrowFailure(std::string_view what, int result, sd_bus_error& error) {
    std::string sentence(what);
    if (sd_bus_error_is_set(&error)) {
        sentence += std::string(" (") + error.name +
                    (error.message != nullptr ? std::string(": ") + error.message : std::string()) + ").";
    } else if (result == -ETIMEDOUT) {
        sentence += ": no answer came in time.";
    } else {
        sentence += std::string(" (") + std::strerror(-result) + ").";
    }
    sd_bus_error_free(&error);
    throw std::runtime_error(sentence);
}

}  // namespace

void CheckBus(int result, std::string_view what) {
    if (result < 0) {
        throw std::runtime_error(std::string(what) + " (" + std::strerror(-result) + ").");
    }
}

void BusMessage::Unref::operator()(sd_bus_message* message) const { sd_bus_message_unref(message); }

BusSlot::BusSlot(BusSlot&& other) noexcept
    : handler_(std::move(other.handler_)), slot_(std::exchange(other.slot_, nullptr)) {}

BusSlot& BusSlot::operator=(BusSlot&& other) noexcept {
    if (this != &other) {
        Release();
        handler_ = std::move(other.handler_);
        slot_ = std::exchange(other.slot_, nullptr);
    }
    return *this;
}

BusSlot::~BusSlot() { Release(); }

void BusSlot::Release() {
    slot_ = sd_bus_slot_unref(slot_);
    handler_.reset();
}

std::unique_ptr<Bus> Bus::OpenSystem(std::string& why_not) {
    sd_bus* bus = nullptr;
    if (const int result = sd_bus_open_system(&bus); result < 0) {
        why_not = std::strerror(-result);
        return nullptr;
    }
    return std::unique_ptr<Bus>(new Bus(bus));
}

std::unique_ptr<Bus> Bus::OpenSession() {
    sd_bus* bus = nullptr;
    const int result = sd_bus_open_user(&bus);
    if (result < 0) {
        const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        if (address == nullptr || *address == '\0') {
            throw std::runtime_error(
                "No session bus: DBUS_SESSION_BUS_ADDRESS is not set and there is none in XDG_RUNTIME_DIR.");
        }
        throw std::runtime_error(std::string("The session bus cannot be reached (") + std::strerror(-result) +
                                 ").");
    }
    return std::unique_ptr<Bus>(new Bus(bus));
}

Bus::~Bus() { sd_bus_flush_close_unref(bus_); }

BusMessage Bus::NewCall(const std::string& destination, const std::string& path, const char* interface,
                        const char* member) {
    sd_bus_message* message = nullptr;
    if (sd_bus_message_new_method_call(bus_, &message, destination.c_str(), path.c_str(), interface, member) <
        0) {
        return BusMessage();
    }
    return BusMessage(message);
}

BusMessage Bus::Call(const BusMessage& call, std::chrono::milliseconds timeout, std::string_view what) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    const auto usec =
        static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(timeout).count());
    const int result = sd_bus_call(bus_, call.get(), usec, &error, &reply);
    if (result < 0) ThrowFailure(what, result, error);
    return BusMessage(reply);
}

BusMessage Bus::CallOrError(const BusMessage& call, std::chrono::milliseconds timeout, BusError& error) {
    sd_bus_error bus_error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    const auto usec =
        static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(timeout).count());
    const int result = sd_bus_call(bus_, call.get(), usec, &bus_error, &reply);
    if (result >= 0) return BusMessage(reply);
    if (sd_bus_error_is_set(&bus_error)) {
        error = {bus_error.name, bus_error.message != nullptr ? bus_error.message : ""};
    } else {
        error = {"", result == -ETIMEDOUT ? "no answer came in time" : std::strerror(-result)};
    }
    sd_bus_error_free(&bus_error);
    return BusMessage();
}

bool Bus::Answered(const BusMessage& call, std::chrono::milliseconds timeout) {
    if (!call) return false;
    BusError error;
    if (CallOrError(call, timeout, error)) return true;
    // An error the service itself sent is an answer too; sd-bus makes up its
    // own for a timeout or a lost connection.
    return !error.name.empty() && error.name != SD_BUS_ERROR_TIMEOUT && error.name != SD_BUS_ERROR_NO_REPLY &&
           error.name != SD_BUS_ERROR_DISCONNECTED;
}

bool Bus::Send(const BusMessage& call) {
    if (sd_bus_message_set_expect_reply(call.get(), 0) < 0) return false;
    return sd_bus_send(bus_, call.get(), nullptr) >= 0;
}

// sd-bus fails processing only when the connection is no longer usable.
bool Bus::DispatchPending() {
    for (;;) {
        const int result = sd_bus_process(bus_, nullptr);
        if (result <= 0) return result == 0;
    }
}

bool Bus::DispatchUntil(const std::function<bool()>& done, Deadline deadline) {
    for (;;) {
        const int result = sd_bus_process(bus_, nullptr);
        if (result < 0) return false;
        if (done()) return true;
        if (result > 0) continue;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        if (sd_bus_wait(bus_, MicrosecondsUntil(deadline)) < 0) return false;
    }
}

Bus::Woken Bus::WaitUnless(int stop_fd) {
    const int events = sd_bus_get_events(bus_);
    if (events < 0) return Woken::Lost;
    pollfd watched[2] = {{sd_bus_get_fd(bus_), static_cast<short>(events), 0}, {stop_fd, POLLIN, 0}};
    if (poll(watched, 2, -1) < 0 && errno != EINTR) return Woken::Lost;
    if ((watched[1].revents & POLLIN) != 0) return Woken::Stop;
    return Woken::Message;
}

ServedObject Bus::ServeObject(const std::string& path, BusSlot::Handler handler) {
    ServedObject object;
    object.handler_ = std::make_unique<BusSlot::Handler>(std::move(handler));
    CheckBus(sd_bus_add_object(bus_, &object.slot_, path.c_str(), RunHandler, object.handler_.get()),
             "The session bus refused to pass on calls to " + path);
    return object;
}

SignalMatch Bus::MatchSignal(const std::string& sender, const std::string& path, const char* interface,
                             const char* member, std::function<void(sd_bus_message*)> handler) {
    SignalMatch match;
    match.handler_ =
        std::make_unique<BusSlot::Handler>([handler = std::move(handler)](sd_bus_message* signal) {
            handler(signal);
            return 0;
        });
    CheckBus(sd_bus_match_signal(bus_, &match.slot_, sender.empty() ? nullptr : sender.c_str(), path.c_str(),
                                 interface, member, RunHandler, match.handler_.get()),
             std::string("The session bus refused to pass on the signal ") + member);
    return match;
}

BusMessage Bus::PropertyOrError(const std::string& destination, const std::string& path,
                                const char* interface, const char* member, std::chrono::milliseconds timeout,
                                BusError& error) {
    BusMessage call = NewCall(destination, path, "org.freedesktop.DBus.Properties", "Get");
    if (!call || sd_bus_message_append(call.get(), "ss", interface, member) < 0) {
        error = {"", "the call could not be built"};
        return BusMessage();
    }
    return CallOrError(call, timeout, error);
}

std::string Bus::StringProperty(const std::string& destination, const std::string& path,
                                const char* interface, const char* member, std::string_view what) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    char* value = nullptr;
    const int result = sd_bus_get_property_string(bus_, destination.c_str(), path.c_str(), interface, member,
                                                  &error, &value);
    if (result < 0) ThrowFailure(what, result, error);
    std::string text(value);
    std::free(value);
    return text;
}

std::uint32_t Bus::Uint32Property(const std::string& destination, const std::string& path,
                                  const char* interface, const char* member, std::string_view what) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    std::uint32_t value = 0;
    const int result = sd_bus_get_property_trivial(bus_, destination.c_str(), path.c_str(), interface, member,
                                                   &error, 'u', &value);
    if (result < 0) ThrowFailure(what, result, error);
    return value;
}

bool Bus::Reachable(const std::string& name) {
    char** owned = nullptr;
    char** activatable = nullptr;
    if (sd_bus_list_names(bus_, &owned, &activatable) < 0) return false;
    bool found = false;
    for (char** list : {owned, activatable}) {
        for (char** entry = list; entry != nullptr && *entry != nullptr; ++entry) {
            found = found || name == *entry;
            std::free(*entry);
        }
        std::free(list);
    }
    return found;
}

std::string Bus::UniqueName() {
    const char* name = nullptr;
    CheckBus(sd_bus_get_unique_name(bus_, &name), "The session bus gave this program no name");
    return name;
}

void AppendOptions(sd_bus_message* message, const std::vector<BusOption>& options) {
    const char* what = "A D-Bus options dictionary could not be built";
    CheckBus(sd_bus_message_open_container(message, 'a', "{sv}"), what);
    for (const BusOption& option : options) {
        CheckBus(sd_bus_message_open_container(message, 'e', "sv"), what);
        CheckBus(sd_bus_message_append(message, "s", option.key.c_str()), what);
        if (const auto* text = std::get_if<std::string>(&option.value)) {
            CheckBus(sd_bus_message_append(message, "v", "s", text->c_str()), what);
        } else if (const auto* number = std::get_if<std::uint32_t>(&option.value)) {
            CheckBus(sd_bus_message_append(message, "v", "u", *number), what);
        } else {
            CheckBus(sd_bus_message_append(message, "v", "b", static_cast<int>(std::get<bool>(option.value))),
                     what);
        }
        CheckBus(sd_bus_message_close_container(message), what);
    }
    CheckBus(sd_bus_message_close_container(message), what);
}

void ReadOptions(sd_bus_message* message,
                 const std::function<bool(std::string_view, sd_bus_message*, std::string_view)>& read) {
    const char* what = "A D-Bus answer did not hold the options dictionary it should";
    CheckBus(sd_bus_message_enter_container(message, 'a', "{sv}"), what);
    for (;;) {
        const int entered = sd_bus_message_enter_container(message, 'e', "sv");
        CheckBus(entered, what);
        if (entered == 0) break;
        const char* key = nullptr;
        CheckBus(sd_bus_message_read(message, "s", &key), what);
        char type = 0;
        const char* contents = nullptr;
        CheckBus(sd_bus_message_peek_type(message, &type, &contents), what);
        CheckBus(sd_bus_message_enter_container(message, 'v', contents), what);
        // The key points into the message, which stays as it is while read runs.
        if (!read(key, message, contents)) CheckBus(sd_bus_message_skip(message, contents), what);
        CheckBus(sd_bus_message_exit_container(message), what);
        CheckBus(sd_bus_message_exit_container(message), what);
    }
    CheckBus(sd_bus_message_exit_container(message), what);
}

}  // namespace vellumar::dbus
