#include "platform/x11/x11_desktop.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/randr.h>
#include <X11/keysym.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>
#include <optional>
#include <vector>

namespace vellumar {

namespace {

constexpr std::int16_t kKeyDown = static_cast<std::int16_t>(0x8000);
constexpr std::int16_t kKeyUp = 0;

std::string CannotOpenReason(const char* display_name) {
    const char* name = display_name != nullptr ? display_name : std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0') {
        return "cannot open X display (DISPLAY is not set)";
    }
    return std::string("cannot open X display \"") + name +
           "\" (is DISPLAY set and the X server running?)";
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
    return static_cast<int>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
}

struct KeyKeysyms {
    int virtual_key;
    std::array<KeySym, 2> keysyms;
};

constexpr std::array<KeyKeysyms, 3> kKeys{{
    {VK_SHIFT, {XK_Shift_L, XK_Shift_R}},
    {VK_CONTROL, {XK_Control_L, XK_Control_R}},
    // One key, named twice to fill the pair (NoSymbol would match every key's
    // unused columns).
    {VK_ESCAPE, {XK_Escape, XK_Escape}},
}};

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
        found = found || std::find_first_of(carried, carried + per_keycode, keysyms.begin(),
                                            keysyms.end()) != carried + per_keycode;
    }
    XFree(mapping);
    return found;
}

}  // namespace

std::unique_ptr<X11Desktop> X11Desktop::Open(const char* display_name, std::string& why_not) {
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
        XCloseDisplay(display);
        why_not = "the X server has no XTEST extension, which is needed to replay";
        return nullptr;
    }
    const std::optional<int> randr_event_base = MonitorsEventBase(display);
    // Asked for before the layout is first read: the server answers requests
    // in order, so a change is either in that answer or told afterwards.
    const Window root = RootWindow(display, DefaultScreen(display));
    XSelectInput(display, root, StructureNotifyMask);
    if (randr_event_base) {
        XRRSelectInput(display, root,
                       RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
    }
    return std::unique_ptr<X11Desktop>(new X11Desktop(display, randr_event_base));
}

X11Desktop::X11Desktop(Display* display, std::optional<int> randr_event_base)
    : display_(display),
      screen_(DefaultScreen(display)),
      root_(RootWindow(display, DefaultScreen(display))),
      randr_event_base_(randr_event_base) {}

X11Desktop::~X11Desktop() { XCloseDisplay(display_); }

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

bool X11Desktop::QueryPointer(int& root_x, int& root_y, unsigned& mask) {
    Window root_return = 0;
    Window child_return = 0;
    int window_x = 0;
    int window_y = 0;
    root_x = 0;
    root_y = 0;
    mask = 0;
    const Bool same_screen = XQueryPointer(display_, root_, &root_return, &child_return, &root_x,
                                           &root_y, &window_x, &window_y, &mask);
    return same_screen != 0;
}

void X11Desktop::MovePointerToRoot(std::int64_t root_x, std::int64_t root_y) {
    XTestFakeMotionEvent(display_, screen_, ToRootCoordinate(root_x), ToRootCoordinate(root_y),
                         CurrentTime);
}

bool X11Desktop::GetCursorPos(POINT& point) {
    std::lock_guard lock(mutex_);
    int root_x = 0;
    int root_y = 0;
    unsigned mask = 0;
    if (!QueryPointer(root_x, root_y, mask)) {
        return false;
    }
    // Taken after the query: its reply may have brought a change along, and
    // the position it gave is already in the changed layout.
    TakeEvents();
    const Monitor primary = PrimaryMonitor();
    point.x = root_x - primary.x;
    point.y = root_y - primary.y;
    return true;
}

bool X11Desktop::SetCursorPos(std::int32_t x, std::int32_t y) {
    std::lock_guard lock(mutex_);
    TakeEvents();
    const Monitor primary = PrimaryMonitor();
    MovePointerToRoot(std::int64_t{x} + primary.x, std::int64_t{y} + primary.y);
    XFlush(display_);
    return true;
}

std::int16_t X11Desktop::GetAsyncKeyState(int virtual_key) {
    std::lock_guard lock(mutex_);
    TakeEvents();
    if (virtual_key == VK_LBUTTON || virtual_key == VK_RBUTTON) {
        int root_x = 0;
        int root_y = 0;
        unsigned mask = 0;
        // The button mask comes back even while the pointer is on another screen.
        QueryPointer(root_x, root_y, mask);
        const unsigned button_mask = virtual_key == VK_LBUTTON ? Button1Mask : Button3Mask;
        return (mask & button_mask) != 0 ? kKeyDown : kKeyUp;
    }
    const auto key = std::find_if(kKeys.begin(), kKeys.end(), [&](const KeyKeysyms& k) {
        return k.virtual_key == virtual_key;
    });
    return key != kKeys.end() && KeyCarryingDown(display_, key->keysyms) ? kKeyDown : kKeyUp;
}

void X11Desktop::mouse_event(std::uint32_t flags, std::int32_t dx, std::int32_t dy,
                             std::uint32_t /*data*/, std::uintptr_t /*extra_info*/) {
    struct ButtonChange {
        std::uint32_t flag;
        unsigned logical_button;
        Bool press;
    };
    static constexpr std::array<ButtonChange, 4> kButtonChanges{{
        {MOUSEEVENTF_LEFTDOWN, Button1, True},
        {MOUSEEVENTF_LEFTUP, Button1, False},
        {MOUSEEVENTF_RIGHTDOWN, Button3, True},
        {MOUSEEVENTF_RIGHTUP, Button3, False},
    }};
    constexpr std::uint32_t kAnyButton =
        MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_LEFTUP | MOUSEEVENTF_RIGHTDOWN | MOUSEEVENTF_RIGHTUP;

    std::lock_guard lock(mutex_);
    TakeEvents();
    if ((flags & MOUSEEVENTF_MOVE) != 0) {
        if ((flags & MOUSEEVENTF_ABSOLUTE) != 0) {
            const Monitor primary = PrimaryMonitor();
            MovePointerToRoot(std::int64_t{PixelFromNormalised(dx, primary.width)} + primary.x,
                              std::int64_t{PixelFromNormalised(dy, primary.height)} + primary.y);
        } else {
            XTestFakeRelativeMotionEvent(display_, dx, dy, CurrentTime);
        }
    }
    if ((flags & kAnyButton) != 0) {
        // XTest presses physical buttons, which the pointer mapping turns into
        // logical ones; the recorder reads logical ones. Pressing the physical
        // button that maps to the wanted logical one keeps the two in step. A
        // logical button no physical one maps to cannot be pressed at all.
        std::array<unsigned char, 256> mapping{};
        const int physical_count = std::clamp(
            XGetPointerMapping(display_, mapping.data(), static_cast<int>(mapping.size())), 0,
            static_cast<int>(mapping.size()));
        const unsigned char* const physical_begin = mapping.data();
        const unsigned char* const physical_end = physical_begin + physical_count;
        for (const ButtonChange& change : kButtonChanges) {
            const unsigned char* physical =
                std::find(physical_begin, physical_end, change.logical_button);
            if ((flags & change.flag) != 0 && physical != physical_end) {
                const auto button = static_cast<unsigned>(physical - physical_begin) + 1;
                XTestFakeButtonEvent(display_, button, change.press, CurrentTime);
            }
        }
    }
    XFlush(display_);
}

std::int32_t X11Desktop::ScreenWidth() {
    std::lock_guard lock(mutex_);
    TakeEvents();
    return PrimaryMonitor().width;
}

std::int32_t X11Desktop::ScreenHeight() {
    std::lock_guard lock(mutex_);
    TakeEvents();
    return PrimaryMonitor().height;
}

}  // namespace vellumar
