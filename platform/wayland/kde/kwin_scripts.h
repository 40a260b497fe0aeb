#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "dbus/bus.h"
#include "platform/wayland/kde/edge_barrier.h"
#include "platform/wayland/kde/layout_point.h"

struct sd_bus_message;

namespace vellumar::kde {

// The KWin scripts the backend loads over the session bus
// (org.kde.kwin.Scripting, which needs no grant), each calling this process
// back over the bus:
// - one for the object's life that reports the pointer's position in KWin's
//   layout (workspace.cursorPos) and KWin's edge barrier, at its start (the
//   barrier first) and at every change; KWin's scripts see no buttons;
// - one, loaded only on request, that takes Escape as KWin's global shortcut
//   (registerShortcut) and reports each press; while it is loaded no other
//   program gets Escape.
//
// The calls come on a bus connection of the object's own, read by a thread of
// its own that runs the handlers; they must not block. The scripts are
// unloaded when the object is destroyed; if the process dies first, KWin
// keeps them until KWin ends, their calls then going nowhere.
//
// Threads: TakeEscape and GiveBackEscape may come from any thread.
class KwinScripts {
public:
    struct Handlers {
        std::function<void(LayoutPoint)> moved;
        std::function<void()> escape;
        std::function<void(EdgeBarrier)> barrier;
    };

    // Loads and starts the pointer's script and waits for its first report.
    // Throws std::runtime_error with a sentence a person can act on when it
    // cannot.
    explicit KwinScripts(Handlers handlers);
    ~KwinScripts();
    KwinScripts(const KwinScripts&) = delete;
    KwinScripts& operator=(const KwinScripts&) = delete;

    // Loads the Escape script and waits until it holds the shortcut; false
    // when KWin did not let it.
    bool TakeEscape();
    // Unloads it; nothing happens when it is not loaded.
    void GiveBackEscape();

    // Whether the bus connection the reports come on is gone (KWin or the bus
    // ended).
    bool Lost() const { return lost_; }

private:
    // Answers one call of a script.
    int Take(sd_bus_message* call);
    void Listen();
    // Loads and runs a script (the source's %s is this connection's unique
    // name) under the name, and waits until flag is set by its first call.
    // Throws with a sentence where what names the script.
    void Load(const std::string& name, const char* source, std::atomic<bool>& flag, const char* what);
    void Unload(const std::string& name);
    // Removes the Escape shortcut from KWin's global shortcuts.
    void ForgetEscape();
    // Removes the Escape shortcuts of earlier programs that could not (they
    // were killed).
    void ForgetLeftOverEscapes();
    void Close();

    Handlers handlers_;
    // Guards control_, used to load and unload.
    std::mutex control_mutex_;
    std::unique_ptr<dbus::Bus> control_;
    std::unique_ptr<dbus::Bus> reports_;
    dbus::ServedObject object_;
    std::string unique_name_;
    std::string cursor_name_;
    std::string escape_name_;
    bool escape_loaded_ = false;
    std::atomic<bool> reported_{false};
    std::atomic<bool> escape_taken_{false};
    std::atomic<bool> lost_{false};
    int stop_event_ = -1;
    std::thread listener_;
};

}  // namespace vellumar::kde
