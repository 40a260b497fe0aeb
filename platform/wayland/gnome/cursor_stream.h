#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/desktop.h"
#include "platform/wayland/gnome/remote_session.h"

namespace vellumar::gnome {

// What the monitor's stream tells, on the stream's own thread.
class CursorSink {
public:
    virtual ~CursorSink() = default;
    // The monitor's size in pixels: once the format is agreed, and again
    // whenever the compositor changes it.
    virtual void StreamSize(ScreenSize size) = 0;
    // The pointer as one frame shows it, in the monitor's pixels; nothing
    // while it is hidden or on another monitor (mutter then sends cursor id 0).
    virtual void CursorSeen(std::optional<Pixel> position) = 0;
    // The stream has stopped for good; why, in a sentence.
    virtual void StreamEnded(const std::string& why) = 0;
};

// Consumes a screen-cast stream for its cursor metadata (SPA_META_Cursor)
// alone: the frames are never mapped or read, so a frame costs this process
// no copy, only a buffer handed back at once. The compositor sends a frame
// whenever the pointer moves, at most at the monitor's refresh rate.
//
// Threads: PipeWire's thread loop of its own, on which the sink is called;
// the constructor and destructor on any one thread. Destruction stops the
// loop first, so the sink is never called after it.
class CursorStream {
public:
    // Connects and starts agreeing the format; throws std::runtime_error with
    // a sentence when PipeWire cannot be reached. Takes the descriptor.
    CursorStream(StreamSource source, CursorSink& sink);
    ~CursorStream();
    CursorStream(const CursorStream&) = delete;
    CursorStream& operator=(const CursorStream&) = delete;

    // Asks the compositor for no more frames, for good. The stream stays
    // connected, so its size as agreed and its end (the compositor closes it
    // when its monitor changes) are still told.
    void Pause();

private:
    struct Loop;
    std::unique_ptr<Loop> loop_;
};

}  // namespace vellumar::gnome
