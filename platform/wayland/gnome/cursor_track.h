#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "platform/wayland/gnome/cursor_stream.h"
#include "platform/wayland/gnome/take_back_watch.h"

namespace vellumar::gnome {

// What the monitor's stream has shown so far, kept for the desktop's calls:
// the monitor's size, the pointer's last position, whether the stream ended,
// and the take-back watch fed with every report.
//
// Threads: the stream's thread reports, any other thread asks; one mutex
// guards it all, held only for copies and the watch's bookkeeping.
class CursorTrack final : public CursorSink {
public:
    void StreamSize(ScreenSize size) override;
    void CursorSeen(std::optional<Pixel> position) override;

    // From now on the pointer is told by ShellSaw, from the extension's
    // readings, and the stream's cursor reports are left out.
    void TakeCursorFromShell();
    void ShellSaw(std::optional<Pixel> position);
    void StreamEnded(const std::string& why) override;

    // Waits until the stream has told the monitor's size; false when the
    // deadline passed first or the stream ended.
    bool AwaitSize(std::chrono::steady_clock::time_point deadline);
    // Waits until the stream shows the pointer where a motion to target lands
    // (its nearest monitor pixel when it lies beyond), or off the monitor
    // when target lies beyond it; true at once when the last report already
    // shows that.
    bool AwaitLanding(Pixel target, std::chrono::steady_clock::time_point deadline);

    ScreenSize Size();
    // Nothing while the pointer is hidden, on another monitor, or not yet
    // reported.
    std::optional<Pixel> Position();
    // Why the stream ended; empty while it runs.
    std::string Ended();

    void Injected(Pixel target);
    bool TakenBack();
    void Forget();

private:
    bool Landed(Pixel target) const;
    void Saw(std::optional<Pixel> position);

    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<ScreenSize> size_;
    bool reported_ = false;
    bool from_shell_ = false;
    std::optional<Pixel> position_;
    std::string ended_;
    TakeBackWatch watch_;
};

}  // namespace vellumar::gnome
