#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sd_bus;
struct sd_bus_message;
struct sd_bus_slot;

namespace vellumar::dbus {

using Deadline = std::chrono::steady_clock::time_point;

// One entry of an a{sv} options dictionary, as the portals and mutter take
// them.
struct BusOption {
    std::string key;
    std::variant<std::string, std::uint32_t, bool> value;
};

// What a failed call got back: the D-Bus error's name and message, or for a
// failure of the connection itself no name and the system's words.
struct BusError {
    std::string name;
    std::string message;
};

// Owns one reference to an sd-bus message.
class BusMessage {
public:
    BusMessage() = default;
    explicit BusMessage(sd_bus_message* message) : message_(message) {}
    sd_bus_message* get() const { return message_.get(); }
    explicit operator bool() const { return message_ != nullptr; }

private:
    struct Unref {
        void operator()(sd_bus_message* message) const;
    };
    std::unique_ptr<sd_bus_message, Unref> message_;
};

// What the bus calls this connection back for, a signal subscribed to or an
// object served at a path, until this is destroyed. The handler runs inside
// Bus::DispatchPending and DispatchUntil calls, on the thread that makes
// them, and returns what an sd-bus handler does (negative: an error; 0: not
// handled; else handled, a method call's reply sent).
class BusSlot {
public:
    using Handler = std::function<int(sd_bus_message*)>;

    BusSlot() = default;
    BusSlot(BusSlot&& other) noexcept;
    BusSlot& operator=(BusSlot&&) noexcept;
    ~BusSlot();

private:
    friend class Bus;
    void Release();

    // The slot is released before the handler it points at.
    std::unique_ptr<Handler> handler_;
    sd_bus_slot* slot_ = nullptr;
};

using SignalMatch = BusSlot;
using ServedObject = BusSlot;

// A connection to the session or the system bus, through sd-bus (libsystemd),
// for every part of the program that speaks D-Bus (GNOME's remote desktop and
// portals, KWin's scripting, RealtimeKit): blocking calls with deadlines, and
// calls that expect no answer, so a replay tick never waits on a service.
//
// Threads: none of its own, and not safe to share; its owner serialises every
// use. Failures of set-up calls throw std::runtime_error with a sentence.
class Bus {
public:
    // The session bus: that of DBUS_SESSION_BUS_ADDRESS, else
    // $XDG_RUNTIME_DIR/bus.
    static std::unique_ptr<Bus> OpenSession();
    // The system bus (DBUS_SYSTEM_BUS_ADDRESS, else the system's own);
    // nullptr with the system's words in why_not where it cannot be reached.
    static std::unique_ptr<Bus> OpenSystem(std::string& why_not);

    ~Bus();
    Bus(const Bus&) = delete;
    Bus& operator=(const Bus&) = delete;

    // An empty message when sd-bus cannot build one (out of memory, or the
    // connection is gone); Call and Send report that as their failure.
    BusMessage NewCall(const std::string& destination, const std::string& path, const char* interface,
                       const char* member);
    // Sends the call and waits for its answer. what names the request in the
    // sentence thrown when it fails ("GNOME's remote desktop refused to create
    // a session").
    BusMessage Call(const BusMessage& call, std::chrono::milliseconds timeout, std::string_view what);
    // As Call, for a caller that tells the errors apart: an empty message,
    // and error set, when it failed.
    BusMessage CallOrError(const BusMessage& call, std::chrono::milliseconds timeout, BusError& error);
    // Sends the call and waits for its answer, an error answer included; false
    // when none came within the timeout or the connection is gone.
    bool Answered(const BusMessage& call, std::chrono::milliseconds timeout);
    // Queues the call with no answer asked for and writes out what the socket
    // takes now; false once the bus connection is gone.
    bool Send(const BusMessage& call);

    // Runs the handlers of signals that have arrived, without waiting; false
    // once the bus connection is gone.
    bool DispatchPending();
    // Runs handlers as signals arrive until done() holds; false when the
    // deadline passes first or the connection is lost.
    bool DispatchUntil(const std::function<bool()>& done, Deadline deadline);

    // Waits until a message comes or stop_fd becomes readable; Message,
    // Stop, or Lost once the connection is gone.
    enum class Woken { Message, Stop, Lost };
    Woken WaitUnless(int stop_fd);

    // Serves calls to path; throws with a sentence where the bus refuses.
    ServedObject ServeObject(const std::string& path, BusSlot::Handler handler);

    SignalMatch MatchSignal(const std::string& sender, const std::string& path, const char* interface,
                            const char* member, std::function<void(sd_bus_message*)> handler);

    // Asks for a property: the answer, positioned at its variant, or an empty
    // message and error set, as CallOrError.
    BusMessage PropertyOrError(const std::string& destination, const std::string& path, const char* interface,
                               const char* member, std::chrono::milliseconds timeout, BusError& error);
    // A property's value; throws with what in the sentence when it cannot be
    // read.
    std::string StringProperty(const std::string& destination, const std::string& path, const char* interface,
                               const char* member, std::string_view what);
    std::uint32_t Uint32Property(const std::string& destination, const std::string& path,
                                 const char* interface, const char* member, std::string_view what);

    // Whether a service owns the name now, or the bus can start one for it.
    bool Reachable(const std::string& name);
    std::string UniqueName();

private:
    explicit Bus(sd_bus* bus) : bus_(bus) {}

    sd_bus* bus_;
};

// Appends an a{sv} dictionary.
void AppendOptions(sd_bus_message* message, const std::vector<BusOption>& options);

// Reads an a{sv} dictionary. For each entry, read is called with the key and
// the message positioned inside the variant, whose signature is contents; it
// returns false when it did not read the value, which is then skipped.
void ReadOptions(sd_bus_message* message,
                 const std::function<bool(std::string_view key, sd_bus_message* message,
                                          std::string_view contents)>& read);

// Throws std::runtime_error naming what failed when an sd-bus call returned a
// negative errno.
void CheckBus(int result, std::string_view what);

}  // namespace vellumar::dbus
