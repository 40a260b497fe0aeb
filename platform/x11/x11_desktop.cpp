#include "platform/x11/x11_desktop.h"

#include "platform/held_buttons_guardian.h"
#include "platform/x11/answer_deadline.h"
#include "platform/x11/x11_replay_lock.h"

#include <X11/XKBlib.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/randr.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdlib>
#include <limits>
#include <memory>
#include <condition_variable>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vellumar {

namespace {

// How long a call waits for the server before the connection counts as
// lost, as long as the Wayland desktops wait for their compositor.
constexpr std::chrono::milliseconds kAnswerLimit{1000};

std::string CannotOpenReason(const char* display_name) {
    const char* name = display_name != nullptr ? display_name : std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0') {
        return "No X display: DISPLAY is not set.";
    }
    return std::string("No X display: cannot connect to \"") + name +
           "\" (is the X server running and DISPLAY right?).";
}

// Whether a server answers a new connection within the limit. XOpenDisplay
// waits for that answer without a deadline, so a stopped server would hold
// the program, its stop signals unanswered, for good; a connection of its
// own, made on a thread that is left behind when it does not come back, asks
// first. A failure to connect counts as an answer: XOpenDisplay then says
// why.
bool AnswersWithin(const char* display_name, std::chrono::milliseconds limit) {
    struct Probe {
        std::mutex mutex;
        std::condition_variable done_changed;
        bool done = false;
    };
    const auto probe = std::make_shared<Probe>();
    std::optional<std::string> name;
    if (display_name != nullptr) name = display_name;
    std::thread([probe, name] {
        xcb_disconnect(xcb_connect(name ? name->c_str() : nullptr, nullptr));
        {
            std::lock_guard lock(probe->mutex);
            probe->done = true;
        }
        probe->done_changed.notify_one();
    }).detach();
    std::unique_lock lock(probe->mutex);
    return probe->done_changed.wait_for(lock, limit, [&] { return probe->done; });
}

// RandR's first event number when the server has RandR 1.5 monitors.
std::optional<int> MonitorsEventBase(Display* display) {
    // Asked by name first: libXrandr's own query keeps a small allocation for
    // good when the server lacks the extension.
    int opcode = 0;
    int event_base = 0;
    int error_base = 0;
    int major = 0;
    int minor = 0;
    if (XQueryExtension(display, RANDR_NAME, &opcode, &event_base, &error_base) != 0 &&
        XRRQueryVersion(display, &major, &minor) != 0 && (major > 1 || (major == 1 && minor >= 5))) {
        return event_base;
    }
    return std::nullopt;
}

// Pointer motion in the protocol carries 16-bit coordinates, so a target beyond
// them would wrap to an unrelated place; clamped, the server then pulls it onto
// the screen as it does any motion.
int ToRootCoordinate(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int16_t>::min(),
                                                     std::numeric_limits<std::int16_t>::max()));
}

// Either keysym of a pair; Escape is named twice to fill it (NoSymbol would
// match every key's unused columns).
std::array<KeySym, 2> KeysymsOf(Key key) {
    switch (key) {
        case Key::Shift: return {XK_Shift_L, XK_Shift_R};
        case Key::Control: return {XK_Control_L, XK_Control_R};
        case Key::Escape: return {XK_Escape, XK_Escape};
    }
    return {XK_Escape, XK_Escape};
}

// Whether a key that now carries one of the keysyms is down. The keysyms are
// looked up in the server's keymap of this moment, not in Xlib's cached copy:
// that copy is refreshed only from events, which never reach an XKB-aware
// client that has not asked for them, so a remapped key would go unseen. Only
// the keys that are down are looked up, in one request.
bool KeyCarryingDown(Display* display, const std::array<KeySym, 2>& keysyms) {
    std::array<char, 32> keymap{};
    XQueryKeymap(display, keymap.data());
    int min_keycode = 0;
    int max_keycode = 0;
    XDisplayKeycodes(display, &min_keycode, &max_keycode);
    std::vector<int> down;
    for (int keycode = min_keycode; keycode <= max_keycode; ++keycode) {
        if ((keymap[keycode / 8] & (1 << (keycode % 8))) != 0) {
            down.push_back(keycode);
        }
    }
    if (down.empty()) {
        return false;
    }
    int per_keycode = 0;
    KeySym* mapping = XGetKeyboardMapping(display, static_cast<KeyCode>(down.front()),
                                          down.back() - down.front() + 1, &per_keycode);
    if (mapping == nullptr) {
        return false;
    }
    bool found = false;
    for (const int keycode : down) {
        const KeySym* carried = mapping + (keycode - down.front()) * per_keycode;
        found = found || std::find_first_of(carried, carried + per_keycode, keysyms.begin(), keysyms.end()) !=
                             carried + per_keycode;
    }
    XFree(mapping);
    return found;
}

struct ButtonChange {
    unsigned physical_button;
    Bool press;
};

// XTest presses physical buttons, which the pointer mapping turns into logical
// ones; the recorder reads logical ones. Pressing the physical button that maps
// to the wanted logical one keeps the two in step. A logical button no physical
// one maps to cannot be pressed or released at all.
class PhysicalButtons {
public:
    explicit PhysicalButtons(Display* display) {
        count_ = std::clamp(XGetPointerMapping(display, mapping_.data(), static_cast<int>(mapping_.size())),
                            0, static_cast<int>(mapping_.size()));
    }

    std::optional<unsigned> For(unsigned logical_button) const {
        const auto begin = mapping_.begin();
        const auto end = begin + count_;
        const auto physical = std::find(begin, end, logical_button);
        if (physical == end) {
            return std::nullopt;
        }
        return static_cast<unsigned>(physical - begin) + 1;
    }

private:
    std::array<unsigned char, 256> mapping_{};
    int count_ = 0;
};

// XInput 2 raw events from every device, delivered to the root window
// whatever grabs other clients hold (XI 2.1 and later). They come in with the
// replies this backend waits for anyway, so reading them costs no round trip
// of its own. Raw button presses are always selected; raw keys only while an
// activity watches, so the person's typing is not sent here otherwise.
void SelectRawEvents(Display* display, bool with_keys) {
    std::array<unsigned char, XIMaskLen(XI_LASTEVENT)> mask_bits{};
    XISetMask(mask_bits.data(), XI_RawButtonPress);
    if (with_keys) {
        XISetMask(mask_bits.data(), XI_RawKeyPress);
        XISetMask(mask_bits.data(), XI_RawKeyRelease);
    }
    XIEventMask mask{XIAllMasterDevices, static_cast<int>(mask_bits.size()), mask_bits.data()};
    XISelectEvents(display, RootWindow(display, DefaultScreen(display)), &mask, 1);
}

// The opcode of XI's events when the server has XI 2.1.
std::optional<int> SelectRawPresses(Display* display) {
    int opcode = 0;
    int event_base = 0;
    int error_base = 0;
    if (XQueryExtension(display, "XInputExtension", &opcode, &event_base, &error_base) == 0) {
        return std::nullopt;
    }
    int major = 2;
    int minor = 2;
    if (XIQueryVersion(display, &major, &minor) != Success || major < 2 || (major == 2 && minor < 1)) {
        return std::nullopt;
    }
    SelectRawEvents(display, false);
    return opcode;
}

// XKB's event number, with the keymap's changes asked for: an XKB-aware
// client (Xlib makes every client one) is told of them only through XKB.
std::optional<int> SelectKeymapChanges(Display* display) {
    int opcode = 0;
    int event_base = 0;
    int error_base = 0;
    int major = XkbMajorVersion;
    int minor = XkbMinorVersion;
    if (XkbQueryExtension(display, &opcode, &event_base, &error_base, &major, &minor) == 0) {
        return std::nullopt;
    }
    const unsigned long changes = XkbMapNotifyMask | XkbNewKeyboardNotifyMask;
    XkbSelectEvents(display, XkbUseCoreKbd, changes, changes);
    return event_base;
}

// For each key, the keycodes that carry one of its keysyms in the server's
// keymap of this moment.
X11Desktop::KeyCarriers AskKeyCarriers(Display* display) {
    X11Desktop::KeyCarriers carriers{};
    int min_keycode = 0;
    int max_keycode = 0;
    XDisplayKeycodes(display, &min_keycode, &max_keycode);
    int per_keycode = 0;
    KeySym* mapping = XGetKeyboardMapping(display, static_cast<KeyCode>(min_keycode),
                                          max_keycode - min_keycode + 1, &per_keycode);
    if (mapping == nullptr) {
        return carriers;
    }
    for (const Key key : {Key::Shift, Key::Control, Key::Escape}) {
        const std::array<KeySym, 2> keysyms = KeysymsOf(key);
        for (int keycode = min_keycode; keycode <= max_keycode; ++keycode) {
            const KeySym* carried = mapping + (keycode - min_keycode) * per_keycode;
            if (std::find_first_of(carried, carried + per_keycode, keysyms.begin(), keysyms.end()) !=
                carried + per_keycode) {
                carriers[static_cast<std::size_t>(key)].set(static_cast<std::size_t>(keycode));
            }
        }
    }
    XFree(mapping);
    return carriers;
}

// The connections of this backend, for which the process-wide I/O error
// handler keeps quiet: each says its loss in one sentence of its own. Others
// (a toolkit's) go to the handler that was there before.
std::mutex own_connections_mutex;
std::set<Display*> own_connections;
XIOErrorHandler handler_before = nullptr;

int QuietForOwnConnections(Display* display) {
    {
        std::lock_guard lock(own_connections_mutex);
        if (own_connections.count(display) != 0) return 0;
    }
    return handler_before != nullptr ? handler_before(display) : 0;
}

void AddOwnConnection(Display* display) {
    std::lock_guard lock(own_connections_mutex);
    if (own_connections.empty()) handler_before = XSetIOErrorHandler(&QuietForOwnConnections);
    own_connections.insert(display);
}

void RemoveOwnConnection(Display* display) {
    std::lock_guard lock(own_connections_mutex);
    own_connections.erase(display);
}

}  // namespace

std::unique_ptr<X11Desktop> X11Desktop::Open(const char* display_name, std::string& why_not) {
    if (!AnswersWithin(display_name, kAnswerLimit)) {
        const char* name = display_name != nullptr ? display_name : std::getenv("DISPLAY");
        why_not = std::string("The X server on \"") + (name != nullptr ? name : "") +
                  "\" did not answer within " + std::to_string(kAnswerLimit.count()) +
                  " ms (is it stopped?).";
        return nullptr;
    }
    Display* display = XOpenDisplay(display_name);
    if (display == nullptr) {
        why_not = CannotOpenReason(display_name);
        return nullptr;
    }
    int event_base = 0;
    int error_base = 0;
    int major = 0;
    int minor = 0;
    if (XTestQueryExtension(display, &event_base, &error_base, &major, &minor) == 0) {
        why_not = std::string("The X server on \"") + DisplayString(display) +
                  "\" has no XTEST extension, which replaying needs.";
        XCloseDisplay(display);
        return nullptr;
    }
    const std::optional<int> randr_event_base = MonitorsEventBase(display);
    const std::optional<int> xi_opcode = SelectRawPresses(display);
    const std::optional<int> xkb_event_base = SelectKeymapChanges(display);
    // Asked for before the layout is first read: the server answers requests
    // in order, so a change is either in that answer or told afterwards.
    const Window root = RootWindow(display, DefaultScreen(display));
    XSelectInput(display, root, StructureNotifyMask);
    if (randr_event_base) {
        XRRSelectInput(display, root,
                       RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
    }
    return std::unique_ptr<X11Desktop>(new X11Desktop(display, randr_event_base, xi_opcode, xkb_event_base));
}

X11Desktop::X11Desktop(Display* display, std::optional<int> randr_event_base, std::optional<int> xi_opcode,
                       std::optional<int> xkb_event_base)
    : display_(display),
      screen_(DefaultScreen(display)),
      root_(RootWindow(display, DefaultScreen(display))),
      randr_event_base_(randr_event_base),
      xi_opcode_(xi_opcode),
      xkb_event_base_(xkb_event_base),
      deadline_(ConnectionNumber(display), kAnswerLimit) {
    AddOwnConnection(display_);
    // Xlib's default ends the process from whichever thread met the loss,
    // with the recording unwritten; returning marks the connection dead, and
    // every later call on it returns at once.
    XSetIOErrorExitHandler(
        display_, [](Display*, void* desktop) { static_cast<X11Desktop*>(desktop)->lost_ = true; }, this);
}

// A lost connection is not closed: Xlib's close then waits for good. It
// stays among the own connections until the process ends.
X11Desktop::~X11Desktop() {
    const AnswerDeadline::Armed armed(deadline_);
    if (Lost()) return;
    XCloseDisplay(display_);
    RemoveOwnConnection(display_);
}

bool X11Desktop::Lost() {
    if (!lost_ && (deadline_.Passed() || xcb_connection_has_error(XGetXCBConnection(display_)) != 0)) {
        lost_ = true;
    }
    return lost_;
}

std::string X11Desktop::LostSentence() const {
    const std::string name = std::string("\"") + DisplayString(display_) + "\"";
    if (deadline_.Passed()) {
        return "The X server on " + name + " did not answer within " + std::to_string(kAnswerLimit.count()) +
               " ms.";
    }
    return "The X display " + name + " went away.";
}

PointerReading X11Desktop::LostReading() const {
    PointerReading lost;
    lost.lost = LostSentence();
    return lost;
}

InjectionResult X11Desktop::LostInjection() const {
    if (deadline_.Passed()) {
        return {LostSentence() + " The release of the buttons the replay held was not confirmed."};
    }
    return {LostSentence() + " The buttons the replay held could not be released, as the desktop is gone."};
}

void X11Desktop::TakeEvents() {
    // Every event is read, also those not asked for (the server sends every
    // client MappingNotify when a mapping changes): unread, they would pile up
    // in Xlib's queue for as long as the program runs.
    XEvent event;
    while (XEventsQueued(display_, QueuedAfterReading) > 0) {
        XNextEvent(display_, &event);
        if (ChangesLayout(event)) {
            primary_.reset();
        }
        if (event.type == MappingNotify && event.xmapping.request == MappingPointer) {
            pointer_mapping_.reset();
        }
        if (event.type == MappingNotify && event.xmapping.request == MappingKeyboard) {
            key_carriers_.reset();
        }
        if (xkb_event_base_ && event.type == *xkb_event_base_) {
            key_carriers_.reset();
        }
        if (xi_opcode_ && event.type == GenericEvent && event.xcookie.extension == *xi_opcode_) {
            TakeRawEvent(event);
        }
    }
}

// Raw events carry the device's own button number, before the pointer
// mapping turns it into the one clients see, and the keycode of a key.
void X11Desktop::TakeRawEvent(XEvent& event) {
    XGenericEventCookie& cookie = event.xcookie;
    if (XGetEventData(display_, &cookie) == 0) {
        return;
    }
    const auto* raw = static_cast<const XIRawEvent*>(cookie.data);
    if (cookie.evtype == XI_RawButtonPress) {
        CountRawPress(raw->detail, static_cast<unsigned>(cookie.serial));
    } else if (raw->detail >= 0 && raw->detail < static_cast<int>(keys_down_.size())) {
        const auto keycode = static_cast<std::size_t>(raw->detail);
        keys_down_.set(keycode, cookie.evtype == XI_RawKeyPress);
        if (cookie.evtype == XI_RawKeyPress) {
            keys_pressed_.set(keycode);
        }
    }
    XFreeEventData(display_, &cookie);
}

// An event carries the sequence number of the last request the server had
// handled when it sent it: a press with the query's own number or a later one
// came after the query, so it belongs to the next reading.
void X11Desktop::CountRawPress(int physical, unsigned sequence) {
    if (!pointer_mapping_) {
        pointer_mapping_.emplace();
        pointer_mapping_->fill(0);
        XGetPointerMapping(display_, pointer_mapping_->data(), static_cast<int>(pointer_mapping_->size()));
    }
    const unsigned logical =
        physical >= 1 && physical <= 255 ? (*pointer_mapping_)[static_cast<std::size_t>(physical - 1)] : 0;
    const bool after_query = reading_query_ && static_cast<std::int32_t>(sequence - *reading_query_) >= 0;
    Presses& presses = after_query ? presses_after_query_ : presses_;
    if (logical == Button1) {
        ++presses.left;
    } else if (logical == Button3) {
        ++presses.right;
    }
}

bool X11Desktop::ChangesLayout(const XEvent& event) const {
    if (event.type == ConfigureNotify) {
        return event.xconfigure.window == root_;
    }
    return randr_event_base_ && (event.type == *randr_event_base_ + RRScreenChangeNotify ||
                                 event.type == *randr_event_base_ + RRNotify);
}

X11Desktop::Monitor X11Desktop::PrimaryMonitor() {
    if (!primary_) {
        primary_ = AskPrimaryMonitor();
    }
    return *primary_;
}

X11Desktop::Monitor X11Desktop::AskPrimaryMonitor() {
    // RRGetMonitors answers from the server's state without probing outputs
    // (unlike RRGetScreenResources).
    if (randr_event_base_) {
        int count = 0;
        XRRMonitorInfo* monitors = XRRGetMonitors(display_, root_, True, &count);
        std::optional<Monitor> primary;
        if (monitors != nullptr && count > 0) {
            const XRRMonitorInfo* begin = monitors;
            const XRRMonitorInfo* end = monitors + count;
            const XRRMonitorInfo* chosen =
                std::find_if(begin, end, [](const XRRMonitorInfo& m) { return m.primary != 0; });
            if (chosen == end) {
                chosen = begin;
            }
            primary = Monitor{chosen->x, chosen->y, chosen->width, chosen->height};
        }
        if (monitors != nullptr) {
            XRRFreeMonitors(monitors);
        }
        if (primary) {
            return *primary;
        }
    }
    return {0, 0, DisplayWidth(display_, screen_), DisplayHeight(display_, screen_)};
}

void X11Desktop::MovePointerTo(Pixel target) {
    const Monitor primary = PrimaryMonitor();
    XTestFakeMotionEvent(display_, screen_, ToRootCoordinate(std::int64_t{target.x} + primary.x),
                         ToRootCoordinate(std::int64_t{target.y} + primary.y), CurrentTime);
}

unsigned X11Desktop::SendPointerQuery() {
    return xcb_query_pointer(XGetXCBConnection(display_), static_cast<xcb_window_t>(root_)).sequence;
}

// Through XCB, on Xlib's own connection: Xlib can only wait for a reply, XCB
// can also collect one that came in while the caller slept.
PointerReading X11Desktop::ReadPointer() {
    std::lock_guard lock(mutex_);
    const AnswerDeadline::Armed armed(deadline_);
    if (Lost()) return LostReading();
    if (!reading_query_) {
        reading_query_ = SendPointerQuery();
    }
    const std::unique_ptr<xcb_query_pointer_reply_t, decltype(&std::free)> answer(
        xcb_query_pointer_reply(XGetXCBConnection(display_), xcb_query_pointer_cookie_t{*reading_query_},
                                nullptr),
        &std::free);
    if (!answer || Lost()) {
        reading_query_.reset();
        return LostReading();
    }
    // Taken after the query: its reply may have brought a change along, and
    // the position it gave is already in the changed layout. The server sends
    // events in order with replies, so every press made before the query is
    // among them; those made after it wait for the next reading.
    TakeEvents();
    reading_query_.reset();
    const Presses presses = std::exchange(presses_, std::exchange(presses_after_query_, {}));
    if (watching_each_tick_) {
        reading_query_ = SendPointerQuery();
        xcb_flush(XGetXCBConnection(display_));
        events_taken_by_reading_ = true;
    }
    PointerReading reading;
    reading.left = (answer->mask & Button1Mask) != 0;
    reading.right = (answer->mask & Button3Mask) != 0;
    reading.left_presses = presses.left;
    reading.right_presses = presses.right;
    // The mask comes back even while the pointer is on another screen; the
    // position is then that screen's and means nothing here.
    if (answer->same_screen != 0) {
        const Monitor primary = PrimaryMonitor();
        reading.position = Pixel{answer->root_x - primary.x, answer->root_y - primary.y};
    }
    return reading;
}

bool X11Desktop::PlacePointer(Pixel target) {
    std::lock_guard lock(mutex_);
    const AnswerDeadline::Armed armed(deadline_);
    if (Lost()) return false;
    TakeEvents();
    MovePointerTo(target);
    XFlush(display_);
    return true;
}

InjectionResult X11Desktop::Inject(const PointerEvent& event) {
    struct Wanted {
        ButtonAction action;
        unsigned logical_button;
        const char* name;
    };
    const std::array<Wanted, 2> wanted{{
        {event.left, Button1, "left"},
        {event.right, Button3, "right"},
    }};

    std::lock_guard lock(mutex_);
    const AnswerDeadline::Armed armed(deadline_);
    if (Lost()) return LostInjection();
    TakeEvents();
    // Every button is found before anything goes out, so a failed injection
    // leaves the desktop as it was.
    std::vector<ButtonChange> changes;
    if (event.left != ButtonAction::Keep || event.right != ButtonAction::Keep) {
        const PhysicalButtons physical(display_);
        if (Lost()) return LostInjection();
        for (const Wanted& w : wanted) {
            if (w.action == ButtonAction::Keep) {
                continue;
            }
            const std::optional<unsigned> button = physical.For(w.logical_button);
            if (!button) {
                return {std::string("The X server's pointer mapping gives no physical button for the ") +
                        w.name + " button."};
            }
            changes.push_back({*button, w.action == ButtonAction::Press ? True : False});
        }
    }
    std::bitset<256> held_after = held_;
    for (const ButtonChange& change : changes) held_after.set(change.physical_button, change.press == True);
    if (!changes.empty()) TellGuardian(held_ | held_after);
    if (event.move_to) {
        MovePointerTo(*event.move_to);
    }
    for (const ButtonChange& change : changes) {
        XTestFakeButtonEvent(display_, change.physical_button, change.press, CurrentTime);
    }
    XFlush(display_);
    if (!changes.empty()) {
        held_ = held_after;
        TellGuardian(held_);
    }
    return {};
}

void X11Desktop::TellGuardian(const std::bitset<256>& held) {
    std::vector<unsigned char> buttons;
    for (std::size_t button = 1; button < held.size(); ++button) {
        if (held.test(button)) buttons.push_back(static_cast<unsigned char>(button));
    }
    TellGuardianHeld("x11", DisplayString(display_), buttons);
}

// XSync waits for the answer to a request sent after the events, which the
// server answers once it has handled them; for at most a second, as every
// call of this backend (AnswerDeadline).
InjectionResult X11Desktop::ConfirmInjected() {
    std::lock_guard lock(mutex_);
    const AnswerDeadline::Armed armed(deadline_);
    if (!Lost()) XSync(display_, False);
    if (Lost()) return LostInjection();
    return {};
}

class X11Desktop::X11Watch final : public Watch {
public:
    X11Watch(X11Desktop& desktop, const WatchRequest& request) : desktop_(desktop), escape_(request.escape) {
        desktop_.BeginWatch(request.pointer_each_tick);
    }
    ~X11Watch() override { desktop_.EndWatch(); }
    X11Watch(const X11Watch&) = delete;
    X11Watch& operator=(const X11Watch&) = delete;

    bool EscapePressed() override { return escape_ && desktop_.EscapePressed(); }

private:
    X11Desktop& desktop_;
    bool escape_;
};

bool X11Desktop::KeyDown(Key key) {
    std::lock_guard lock(mutex_);
    const AnswerDeadline::Armed armed(deadline_);
    if (Lost()) return false;
    TakeEvents();
    if (!watching_keys_) {
        return KeyCarryingDown(display_, KeysymsOf(key));
    }
    if (!key_carriers_) {
        key_carriers_ = AskKeyCarriers(display_);
    }
    return (keys_down_ & (*key_carriers_)[static_cast<std::size_t>(key)]).any();
}

// A recording's tick asks right after its reading, which has just taken
// every event that came with the reply: reading them again would cost the
// tick a second pass through Xlib and a read of the connection for nothing.
// Once only, so a later call reads what came since.
bool X11Desktop::EscapePressed() {
    std::lock_guard lock(mutex_);
    const AnswerDeadline::Armed armed(deadline_);
    if (Lost()) return false;
    if (!std::exchange(events_taken_by_reading_, false)) TakeEvents();
    if (!watching_keys_) {
        return KeyCarryingDown(display_, KeysymsOf(Key::Escape));
    }
    if (!key_carriers_) {
        key_carriers_ = AskKeyCarriers(display_);
    }
    // A press since the last call counts once even when the key is up
    // again, as a click between two readings does (docs/behaviour.md).
    const std::bitset<256>& carriers = (*key_carriers_)[static_cast<std::size_t>(Key::Escape)];
    const bool pressed = ((keys_down_ | keys_pressed_) & carriers).any();
    keys_pressed_ &= ~carriers;
    return pressed;
}

std::unique_ptr<Watch> X11Desktop::StartWatch(const WatchRequest& request) {
    return std::make_unique<X11Watch>(*this, request);
}

// Raw keys are selected before the keymap is read, so a change after that
// reading is told as an event; those queued before it are in the reading.
void X11Desktop::BeginWatch(bool each_tick) {
    std::lock_guard lock(mutex_);
    const AnswerDeadline::Armed armed(deadline_);
    watching_each_tick_ = each_tick;
    if (!xi_opcode_ || !xkb_event_base_ || Lost()) {
        return;
    }
    SelectRawEvents(display_, true);
    std::array<char, 32> keymap{};
    XQueryKeymap(display_, keymap.data());
    TakeEvents();
    keys_pressed_.reset();
    for (std::size_t keycode = 0; keycode < keys_down_.size(); ++keycode) {
        keys_down_.set(keycode, (keymap[keycode / 8] & (1 << (keycode % 8))) != 0);
    }
    watching_keys_ = true;
}

void X11Desktop::EndWatch() {
    std::lock_guard lock(mutex_);
    const AnswerDeadline::Armed armed(deadline_);
    watching_each_tick_ = false;
    events_taken_by_reading_ = false;
    if (Lost()) return;
    if (reading_query_) {
        xcb_discard_reply(XGetXCBConnection(display_), *std::exchange(reading_query_, std::nullopt));
        presses_.left += std::exchange(presses_after_query_.left, 0);
        presses_.right += std::exchange(presses_after_query_.right, 0);
    }
    if (!watching_keys_) {
        return;
    }
    SelectRawEvents(display_, false);
    XFlush(display_);
    watching_keys_ = false;
}

ScreenSize X11Desktop::PrimaryScreen() {
    std::lock_guard lock(mutex_);
    const AnswerDeadline::Armed armed(deadline_);
    if (Lost()) return primary_ ? ScreenSize{primary_->width, primary_->height} : ScreenSize{};
    TakeEvents();
    const Monitor primary = PrimaryMonitor();
    return {primary.width, primary.height};
}

std::unique_ptr<ReplayLock> X11Desktop::OpenReplayLock(const std::string& holder) {
    return OpenX11ReplayLock(DisplayString(display_), holder);
}

}  // namespace vellumar
