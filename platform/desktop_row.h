#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop.h"
#include "platform/desktop_home.h"
#include "platform/desktop_kind.h"

namespace vellumar {

// Where a desktop's refusal goes among those of the automatic choice when no
// desktop opens: the one a person most likely meant first.
enum class RefusalPlace { First, Middle, Last };

// What only a desktop's own code can answer, defined in its folder as
// k<Kind>Hooks (platform/x11/x11_row.cpp).
struct DesktopHooks {
    // Why the session the program runs in calls for this desktop ("DISPLAY is
    // set"), or nothing when it does not.
    std::optional<std::string> (*called_for)() = nullptr;
    // Where it opens, for the explanation ("on display :1"), or empty.
    std::string (*place)() = nullptr;
    // What keeps the desktop from opening, found before open is tried
    // (WAYLAND_DISPLAY leads to no socket), or nothing. No check where null.
    std::optional<std::string> (*check_first)() = nullptr;
    // Probes the system and opens the desktop, or says in why_not why not.
    std::unique_ptr<Desktop> (*open)(std::string& why_not) = nullptr;
    // Where the automatic choice opened it: what it becomes in this session,
    // and why added to the reason it was chosen (X11 under a Wayland session
    // becomes XWayland); or, where others_refused tells that desktops the
    // session called for before it refused, a sentence saying why it is not
    // used by itself, said after their refusals. Nothing to do where null.
    std::optional<std::string> (*fit_to_session)(std::unique_ptr<Desktop>& desktop, std::string& why,
                                                 bool others_refused) = nullptr;
    // A sentence to add to another desktop's refusal where this desktop was
    // not tried and may be what the person meant, or empty.
    std::string (*hint_for_refusal)(std::string_view refusal) = nullptr;
};

// One desktop as the factory and the front ends know it: made by
// platform/CMakeLists.txt from the desktop_row.txt in the desktop's folder,
// with the hooks its own code defines.
struct DesktopRow {
    // As a person asks for it after --desktop.
    std::string_view name;
    DesktopKind kind;
    DesktopHome home;
    // Tried by the automatic choice; else opened only by name.
    bool automatic;
    RefusalPlace refusals;
    const DesktopHooks* hooks;
    // The desktops not tried where the session calls for this one.
    std::vector<std::string_view> outranks;
};

// The desktops this build holds, in the order the automatic choice tries
// them (VELLUMAR_DESKTOP_FOLDERS in platform/CMakeLists.txt), those opened
// only by name last.
const std::vector<DesktopRow>& DesktopRows();

}  // namespace vellumar
