#pragma once

#include <array>
#include <atomic>
#include <bitset>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/desktop.h"
#include "platform/x11/answer_deadline.h"

// Xlib's Display, named here so this header does not drag Xlib's macros
// (None, Bool, Status...) into every file that picks the backend.
struct _XDisplay;
union _XEvent;

namespace vellumar {

// The desktop of an X server, driven through XTest.
//
// Desktop pixels are root-window pixels shifted so that 0,0 is the top left of
// the primary monitor (RandR 1.5 monitors: the one marked primary, else the
// first; without RandR or monitors, the whole default screen). The primary
// monitor's geometry is asked once and kept until the server tells of a change
// of layout: it sends a ConfigureNotify for the root window whenever monitors
// are set or deleted or the screen is reconfigured, and RandR notifies of
// screen, CRTC and output changes. Events are taken at every call, so each call
// sees a change the server has made before it, without a round trip of its own
// (a replay tick would otherwise pay three for the screen size alone, and every
// round trip lets the tick wait on whatever else the server is doing).
//
// Threads: the object owns one display connection, and a mutex serialises every
// use of it (Xlib before 1.8 does not lock by itself), so the window thread and
// a timer thread may call at the same time, and each call's requests go out
// together. Nothing else in the process uses this connection. Destroy the
// object only once no call is running.
//
// X errors: only requests that cannot fail on a server Open accepted are sent,
// so the process-wide Xlib error handler, whose default ends the process, is
// never reached, and none is installed: Xlib's handlers belong to the whole
// program (the toolkit sets its own). Losing the server does not end the
// process, as Xlib's default does: the connection counts as lost, a reading
// or an injection then says so in one sentence naming the display, and the
// I/O error handler keeps quiet for this backend's connections. A server that
// does not answer a call within a second (frozen) counts as lost too, so the
// end of a replay waits no longer than that for its release.
class X11Desktop final : public Desktop, public PointerReader {
public:
    // Opens the display (nullptr: $DISPLAY) and checks that it can replay. On
    // failure returns nullptr and puts into why_not one sentence a person can
    // act on.
    static std::unique_ptr<X11Desktop> Open(const char* display_name, std::string& why_not);

    ~X11Desktop() override;
    X11Desktop(const X11Desktop&) = delete;
    X11Desktop& operator=(const X11Desktop&) = delete;

    std::string Name() const override { return "X11"; }
    DesktopAbilities Abilities() const override { return {.reads_keys = true, .watches_escape = true}; }
    PointerReaderOrWhyNot Reader() override { return {this, {}}; }
    // One QueryPointer: the position and the button mask come in one reply.
    // Buttons are logical ones, as the pointer mapping gives them to clients.
    // Presses are counted from XInput 2 raw events, where the server has XI
    // 2.1, else 0. While a watch reads each tick, every reading sends the
    // next one's QueryPointer as it returns, and the next reading takes its
    // reply.
    PointerReading ReadPointer() override;
    // An XTest motion, so other clients see it as any pointer motion. Off-screen
    // targets are clamped to the screen, as the server does for any motion.
    bool PlacePointer(Pixel target) override;
    // The move, then the left and the right button, in one flush. Buttons are
    // those the user sees as left and right, whatever the pointer mapping (a
    // left-handed one included), so a recording replays the buttons it
    // recorded. Fails, sending nothing, when the pointer mapping gives no
    // physical button for a button asked for.
    InjectionResult Inject(const PointerEvent& event) override;
    // XSync.
    InjectionResult ConfirmInjected() override;
    // Either key of a pair counts, wherever the keymap of this moment puts it.
    // While a watch runs, the keys are followed through raw key events, so a
    // reading asks the server nothing; otherwise each reading asks it.
    bool KeyDown(Key key) override;
    // Raw key events where the server has XI 2.1 and XKB, so a press of Esc
    // between two calls is not lost; else Esc held at the call.
    std::unique_ptr<Watch> StartWatch(const WatchRequest& request) override;
    ScreenSize PrimaryScreen() override;
    // A selection on the server, through a connection of the lock's own.
    std::unique_ptr<ReplayLock> OpenReplayLock(const std::string& holder) override;

    // Per key, one bit per keycode that carries it.
    using KeyCarriers = std::array<std::bitset<256>, 3>;

private:
    class X11Watch;

    struct Monitor {
        std::int32_t x = 0;
        std::int32_t y = 0;
        std::int32_t width = 0;
        std::int32_t height = 0;
    };

    X11Desktop(_XDisplay* display, std::optional<int> randr_event_base, std::optional<int> xi_opcode,
               std::optional<int> xkb_event_base);

    // All of these expect mutex_ held.
    // Reads the events that have come in; a change of layout drops primary_.
    void TakeEvents();
    bool ChangesLayout(const _XEvent& event) const;
    void TakeRawEvent(_XEvent& event);
    void CountRawPress(int physical_button, unsigned sequence);
    // The kept geometry, asked anew after a change; take the events first.
    Monitor PrimaryMonitor();
    Monitor AskPrimaryMonitor();
    void MovePointerTo(Pixel target);
    // Queues a QueryPointer of the root window; its sequence number.
    unsigned SendPointerQuery();
    void BeginWatch(bool each_tick);
    void EndWatch();
    bool EscapePressed();
    // Whether the connection is gone (Xlib or XCB met its loss). After that
    // no call reaches Xlib, where the next request on a lost connection may
    // wait for good.
    bool Lost();
    std::string LostSentence() const;
    PointerReading LostReading() const;
    InjectionResult LostInjection() const;
    // Tells the held-buttons guardian which physical buttons the injections
    // hold (platform/held_buttons_guardian.h).
    void TellGuardian(const std::bitset<256>& held);

    std::mutex mutex_;
    _XDisplay* display_;
    int screen_;
    unsigned long root_;
    // Set when the server has RandR 1.5 monitors.
    std::optional<int> randr_event_base_;
    std::optional<Monitor> primary_;
    // Set when the server sends XInput 2.1 raw button presses.
    std::optional<int> xi_opcode_;
    // Asked at the first raw press and again after the mapping changed.
    std::optional<std::array<unsigned char, 256>> pointer_mapping_;
    struct Presses {
        std::uint32_t left = 0;
        std::uint32_t right = 0;
    };
    // Since the last reading, up to its query while one is on its way, and
    // after that query.
    Presses presses_;
    Presses presses_after_query_;
    // Set when the server tells keymap changes through XKB.
    std::optional<int> xkb_event_base_;
    // While a watch runs; the keys then come from raw events where the
    // server sends them.
    bool watching_each_tick_ = false;
    bool watching_keys_ = false;
    // The sequence number of the QueryPointer of the reading on its way.
    std::optional<unsigned> reading_query_;
    // A reading each tick has just taken the events; the next EscapePressed
    // needs no read of its own.
    bool events_taken_by_reading_ = false;
    // The physical buttons the injections hold, by number.
    std::bitset<256> held_;
    std::bitset<256> keys_down_;
    // Pressed since the key's last reading.
    std::bitset<256> keys_pressed_;
    // Asked at the first watched reading and again after the keymap changed.
    std::optional<KeyCarriers> key_carriers_;
    // Set by Xlib's I/O error exit handler, on the thread that met the loss,
    // while that thread holds mutex_.
    std::atomic<bool> lost_{false};
    // Every call that may wait for the server is armed.
    AnswerDeadline deadline_;
};

}  // namespace vellumar
