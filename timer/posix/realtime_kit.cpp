#include "timer/posix/realtime_kit.h"

#include <systemd/sd-bus.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>

#include "dbus/bus.h"
#include "timer/posix/realtime_run_time.h"

namespace vellumar {

namespace {

constexpr const char* kService = "org.freedesktop.RealtimeKit1";
constexpr const char* kPath = "/org/freedesktop/RealtimeKit1";
constexpr std::chrono::milliseconds kBusTimeout{500};

// The D-Bus error's own words where there are some, else its name.
std::string Why(const dbus::BusError& error) { return error.message.empty() ? error.name : error.message; }

// A property of the given D-Bus type ('i', 'x'); false with why set where it
// cannot be read.
template <typename Value>
bool ReadProperty(dbus::Bus& bus, const char* member, const char* type, Value& value, std::string& why) {
    dbus::BusError error;
    const dbus::BusMessage answer =
        bus.PropertyOrError(kService, kPath, kService, member, kBusTimeout, error);
    if (!answer) {
        why = Why(error);
        return false;
    }
    if (sd_bus_message_read(answer.get(), "v", type, &value) < 0) {
        why = std::string("its ") + member + " is not of the type it should be";
        return false;
    }
    return true;
}

}  // namespace

RealtimeKitAnswer AskRealtimeKit(pid_t tid, int wanted_priority) {
    RealtimeKitAnswer answer;
    std::string no_bus;
    const std::unique_ptr<dbus::Bus> bus = dbus::Bus::OpenSystem(no_bus);
    if (!bus) {
        answer.refusal = "no system bus: " + no_bus;
        return answer;
    }
    std::int32_t max_priority = 0;
    std::int64_t max_run_time = 0;
    if (!ReadProperty(*bus, "MaxRealtimePriority", "i", max_priority, answer.refusal) ||
        !ReadProperty(*bus, "RTTimeUSecMax", "x", max_run_time, answer.refusal)) {
        return answer;
    }
    const int priority = std::min(wanted_priority, static_cast<int>(max_priority));
    if (priority < 1) {
        answer.refusal = "it hands out no real-time priority";
        return answer;
    }
    // Its maximum may be longer than the limit the process keeps anyway.
    if (!LimitRealtimeRunTime(std::min(max_run_time, kRealtimeRunTimeMicroseconds), answer.refusal))
        return answer;

    const dbus::BusMessage call = bus->NewCall(kService, kPath, kService, "MakeThreadRealtime");
    dbus::BusError error;
    if (!call || sd_bus_message_append(call.get(), "tu", static_cast<std::uint64_t>(tid),
                                       static_cast<std::uint32_t>(priority)) < 0) {
        answer.refusal = "the request could not be built";
        return answer;
    }
    if (!bus->CallOrError(call, kBusTimeout, error)) {
        answer.refusal = Why(error);
        return answer;
    }
    answer.granted = true;
    answer.priority = priority;
    return answer;
}

}  // namespace vellumar
