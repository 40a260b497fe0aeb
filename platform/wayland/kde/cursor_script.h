#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/wayland/kde/layout_point.h"

struct sd_bus;
struct sd_bus_message;
struct sd_bus_slot;

namespace vellumar::kde {

// A KWin script, loaded over the session bus (org.kde.kwin.Scripting, which
// needs no grant), that reports the pointer's position in KWin's layout
// (workspace.cursorPos) at its start and at every change, by calling this
// process back over the bus. KWin's scripts see no buttons and no keys.
//
// The calls come on a bus connection of the object's own, read by a thread of
// its own that hands each position to the handler; the handler must not
// block. The script is unloaded when the object is destroyed; if the process
// dies first, KWin keeps it until KWin ends, its calls then going nowhere.
class CursorScript {
public:
    using Handler = std::function<void(LayoutPoint)>;

    // Loads and starts the script and waits for its first report. Throws
    // std::runtime_error with a sentence a person can act on when it cannot.
    explicit CursorScript(Handler handler);
    ~CursorScript();
    CursorScript(const CursorScript&) = delete;
    CursorScript& operator=(const CursorScript&) = delete;

    // Whether the bus connection the reports come on is gone (KWin or the bus
    // ended).
    bool Lost() const { return lost_; }

private:
    // Answers one call of the script.
    int Take(sd_bus_message* call);
    void Listen();
    void Unload();

    Handler handler_;
    sd_bus* control_ = nullptr;
    sd_bus* reports_ = nullptr;
    sd_bus_slot* object_ = nullptr;
    std::string plugin_name_;
    std::atomic<bool> reported_{false};
    std::atomic<bool> lost_{false};
    int stop_event_ = -1;
    std::thread listener_;
};

}  // namespace vellumar::kde
