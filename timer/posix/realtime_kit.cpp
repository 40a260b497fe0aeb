/*
 * Makes one blocking request to RealtimeKit, over a system bus connection opened for that call, to
 * raise a thread's priority. The service's limits are read first, because the priority asked for
 * and the process's run-time limit are both fitted to them before the request goes out. A failure
 * at any step returns early with granted still false and the reason in refusal, which
 * RealtimeGrant quotes when it falls back to SCHED_FIFO.
 */
#include "timer/posix/realtime_kit.h"
#include "timer/posix/realtime_run_time.h"

#include <systemd/sd-bus.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

namespace vellumar {

namespace {

constexpr const char* kService = "org.freedesktop.RealtimeKit1";
constexpr const char* kPath = "/org/freedesktop/RealtimeKit1";
constexpr std::uint64_t kBusTimeoutMicroseconds = 500'000;

struct BusUnref {
    void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
};

// The D-Bus error's own words where there are some, else the errno's.
std::string Why(int result, const sd_bus_error& error) {
    if (error.message != nullptr) return error.message;
    if (error.name != nullptr) return error.name;
    // sd-bus reports failure as a negative errno, so -13 is looked up as 13 (EACCES).
    return std::strerror(-result);
}

}  // namespace

RealtimeKitAnswer AskRealtimeKit(pid_t tid, int wanted_priority) {
    RealtimeKitAnswer answer;
    sd_bus* raw_bus = nullptr;
    if (const int opened = ::sd_bus_open_system(&raw_bus); opened < 0) {
        answer.refusal = std::string("no system bus: ") + std::strerror(-opened);
        return answer;
    }
    const std::unique_ptr<sd_bus, BusUnref> bus(raw_bus);
    ::sd_bus_set_method_call_timeout(bus.get(), kBusTimeoutMicroseconds);

    sd_bus_error error = SD_BUS_ERROR_NULL;
    std::int32_t max_priority = 0;
    std::int64_t max_run_time = 0;
    int result = ::sd_bus_get_property_trivial(bus.get(), kService, kPath, kService, "MaxRealtimePriority",
                                               &error, 'i', &max_priority);
    // Skipped after a failed first read, so the single check below covers both and error still
    // describes the first failure.
    if (result >= 0) {
        result = ::sd_bus_get_property_trivial(bus.get(), kService, kPath, kService, "RTTimeUSecMax", &error,
                                               'x', &max_run_time);
    }
    if (result < 0) {
        // Why returns a copy, so the text must be taken before the error that owns it is freed.
        answer.refusal = Why(result, error);
        ::sd_bus_error_free(&error);
        return answer;
    }
    // With 20 wanted and a maximum of 15 this asks for 15; a maximum of 0 is refused before the
    // process's limit is touched.
    const int priority = std::min(wanted_priority, static_cast<int>(max_priority));
    if (priority < 1) {
        answer.refusal = "it hands out no real-time priority";
        return answer;
    }
    // Its maximum may be longer than the limit the process keeps anyway.
    if (!LimitRealtimeRunTime(std::min(max_run_time, kRealtimeRunTimeMicroseconds), answer.refusal))
        return answer;

    sd_bus_message* reply = nullptr;
    // The arguments are variadic, so the casts must match "tu" exactly: a 64-bit thread id, then a
    // 32-bit priority.
    result =
        ::sd_bus_call_method(bus.get(), kService, kPath, kService, "MakeThreadRealtime", &error, &reply, "tu",
                             static_cast<std::uint64_t>(tid), static_cast<std::uint32_t>(priority));
    ::sd_bus_message_unref(reply);
    if (result < 0) {
        answer.refusal = Why(result, error);
        ::sd_bus_error_free(&error);
        return answer;
    }
    answer.granted = true;
    answer.priority = priority;
    return answer;
}

}  // namespace vellumar
