#include "platform/x11/x11_held_release.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace vellumar {

bool ReleaseX11Buttons(const std::string& address, std::span<const unsigned char> buttons) {
    Display* display = XOpenDisplay(address.c_str());
    if (display == nullptr) return false;
    for (const unsigned char button : buttons) XTestFakeButtonEvent(display, button, False, CurrentTime);
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}

}  // namespace vellumar
