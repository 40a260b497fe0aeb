#include <vector>

#include "platform/held_buttons_guardian.h"
#ifdef VELLUMAR_DESKTOP_X11
#include "platform/x11/x11_held_release.h"
#endif
#ifdef VELLUMAR_DESKTOP_WLROOTS
#include "platform/wayland/wlroots/wlroots_held_release.h"
#endif
#ifdef VELLUMAR_DESKTOP_KDE
#include "platform/wayland/kde/kde_held_release.h"
#endif
#ifdef VELLUMAR_DESKTOP_WIN32
#include "platform/win32/win32_held_release.h"
#endif

namespace vellumar {

std::span<const HeldButtonsReleaser> BuiltHeldButtonsReleasers() {
    static const std::vector<HeldButtonsReleaser> kReleasers{
#ifdef VELLUMAR_DESKTOP_X11
        {"x11", &ReleaseX11Buttons},
#endif
#ifdef VELLUMAR_DESKTOP_WLROOTS
        {"wlroots", &wlroots::ReleaseWlrootsButtons},
#endif
#ifdef VELLUMAR_DESKTOP_KDE
        {"kde", &kde::ReleaseKdeButtons},
#endif
#ifdef VELLUMAR_DESKTOP_WIN32
        {"win32", &ReleaseWin32Buttons},
#endif
    };
    return kReleasers;
}

}  // namespace vellumar
