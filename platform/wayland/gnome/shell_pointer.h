#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "platform/desktop.h"
#include "dbus/bus.h"

namespace vellumar::gnome {

// The UUID of the project's GNOME Shell extension (extension/).
constexpr const char* kExtensionUuid = VELLUMAR_EXTENSION_UUID;

// Watches of the pointer through the project's GNOME Shell extension: the
// position and both buttons, every press since the last reading counted, and
// Esc while it is held for a replay. A watch serves this bus connection alone
// and ends when the connection or its socket closes; the Shell ends it when
// it disables the extension (the screen locks), and the next reading then
// fails. The extension writes each pointer event to the watch's socket as it
// comes, so a reading takes what has arrived, with no call and nothing on
// the bus; it shows its indicator only while a watch is open, so one is
// opened only for a recording, a replay or a placement.
//
// Threads: not safe to share; its owner serialises every use, with every
// other use of the bus.
class ShellPointer {
public:
    // Opens a watch and closes it again, to learn whether the extension reads
    // for this program; nullptr with a sentence in why_not when it is absent,
    // disabled or refuses this program.
    static std::unique_ptr<ShellPointer> Open(dbus::Bus& bus, std::string& why_not);

    ~ShellPointer();
    ShellPointer(const ShellPointer&) = delete;
    ShellPointer& operator=(const ShellPointer&) = delete;

    // Opens a watch unless one is open; false when that failed (Ended says
    // why).
    bool Watch();
    bool Watching() const { return watching_; }
    // Ends the watch, with Esc if held.
    void Close();
    // Opens a watch if none is open; nothing when that failed or the watch
    // has ended (Ended says why).
    std::optional<PointerReading> Read();
    // Esc goes to this watch instead of the applications until
    // ReleaseEscape; false when the Shell refused.
    bool HoldEscape();
    void ReleaseEscape();
    // Whether Esc was pressed since the last call, while held.
    bool TakeEscape();
    // Why the last watch ended or could not be opened; empty while it runs.
    const std::string& Ended() const { return ended_; }

private:
    ShellPointer(dbus::Bus& bus, std::string shell);
    bool CallWatch(const char* member);
    // Takes every record that has arrived; false once the watch has ended.
    bool TakeRecords();
    void EndWatch(const std::string& why);

    dbus::Bus& bus_;
    // The Shell's unique name: the Esc signals come from it.
    std::string shell_;
    dbus::SignalMatch escape_match_;
    bool escape_pressed_ = false;
    bool escape_held_ = false;
    bool watching_ = false;
    // This end of the watch's socket, while watching.
    int socket_ = -1;
    // When the Shell last wrote: it writes at least twice a second.
    std::chrono::steady_clock::time_point heard_;
    PointerReading state_;
    std::string ended_;
};

}  // namespace vellumar::gnome
