#include <vector>

#include "platform/held_buttons_guardian.h"
#ifdef VELLUMAR_DESKTOP_X11
#include "platform/x11/x11_held_release.h"
#endif

namespace vellumar {

std::span<const HeldButtonsReleaser> BuiltHeldButtonsReleasers() {
    static const std::vector<HeldButtonsReleaser> kReleasers{
#ifdef VELLUMAR_DESKTOP_X11
        {"x11", &ReleaseX11Buttons},
#endif
    };
    return kReleasers;
}

}  // namespace vellumar
