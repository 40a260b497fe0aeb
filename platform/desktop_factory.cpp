#include "platform/desktop_factory.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>

#include "platform/simulated/simulated_desktop.h"
#include "platform/xwayland_desktop.h"
#ifdef VELLUMAR_DESKTOP_X11
#include "platform/x11/x11_desktop.h"
#endif
#ifdef VELLUMAR_DESKTOP_WIN32
#include "platform/win32/win32_desktop.h"
#endif
#ifdef VELLUMAR_DESKTOP_WLROOTS
#include "platform/wayland/wlroots/open_wlroots_desktop.h"
#endif
#ifdef VELLUMAR_DESKTOP_GNOME
#include "platform/wayland/gnome/gnome_desktop.h"
#endif
#ifdef VELLUMAR_DESKTOP_KDE
#include "platform/wayland/kde/kde_desktop.h"
#endif

namespace vellumar {

namespace {

constexpr std::string_view kSimulatedName = "simulated";

// A backend the automatic choice may pick, one row of Backends(). Each is
// compiled in only where platform/CMakeLists.txt found its libraries
// (platform/README.md says what adding one takes).
struct Backend {
    // As a person asks for it: the backend's folder name.
    std::string_view name;
    DesktopKind kind;
    // Why the session the program runs in calls for this backend ("DISPLAY is
    // set"), or nothing when it does not.
    std::optional<std::string> (*called_for)();
    // Where it opens, for the explanation ("on display :1"), or empty.
    std::string (*place)();
    // Probes the system and opens the backend, or says in why_not why not.
    std::unique_ptr<Desktop> (*open)(std::string& why_not);
};

bool SameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

std::optional<std::string> VariableValue(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    return value;
}

#ifdef VELLUMAR_DESKTOP_X11
std::optional<std::string> X11CalledFor() {
    if (!VariableValue("DISPLAY")) {
        return std::nullopt;
    }
    return "DISPLAY is set";
}

std::string X11Place() { return "on display " + VariableValue("DISPLAY").value_or(""); }

std::unique_ptr<Desktop> OpenX11Desktop(std::string& why_not) { return X11Desktop::Open(nullptr, why_not); }
#endif

// Why the program runs on a Wayland session, or nothing when it does not.
std::optional<std::string> WaylandCalledFor() {
    if (VariableValue("WAYLAND_DISPLAY")) return "WAYLAND_DISPLAY is set";
    if (VariableValue("XDG_SESSION_TYPE") == "wayland") return "XDG_SESSION_TYPE is wayland";
    return std::nullopt;
}

#ifdef VELLUMAR_DESKTOP_WLROOTS
std::string WaylandPlace() {
    return "on Wayland display " + VariableValue("WAYLAND_DISPLAY").value_or("wayland-0");
}

// What WAYLAND_DISPLAY leads to, told before any connection is tried: a
// person reads what the path is (missing, a plain file), and libwayland is not
// left to print lines of its own (about XDG_RUNTIME_DIR) before ours.
std::optional<std::string> WaylandSocketProblem() {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    if (name == nullptr) return "No Wayland session: WAYLAND_DISPLAY is not set.";
    if (*name == '\0') return "No Wayland session: WAYLAND_DISPLAY is empty.";
    std::string path = name;
    if (path.front() != '/') {
        const std::optional<std::string> runtime = VariableValue("XDG_RUNTIME_DIR");
        if (!runtime || runtime->front() != '/') {
            return "No Wayland session: WAYLAND_DISPLAY is \"" + path +
                   "\", a name in XDG_RUNTIME_DIR, but XDG_RUNTIME_DIR is " +
                   (runtime ? "\"" + *runtime + "\", not an absolute path." : "not set.");
        }
        path = *runtime + "/" + path;
    }
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        return "No Wayland compositor at \"" + path +
               "\" (WAYLAND_DISPLAY): there is no such file; is the "
               "compositor running, and is XDG_RUNTIME_DIR that of its session?";
    }
    if (!S_ISSOCK(status.st_mode)) {
        return "No Wayland compositor at \"" + path + "\" (WAYLAND_DISPLAY): it is " +
               (S_ISDIR(status.st_mode)   ? "a folder"
                : S_ISREG(status.st_mode) ? "a plain file"
                                          : "no socket") +
               ", not a compositor's socket.";
    }
    return std::nullopt;
}

std::unique_ptr<Desktop> OpenWlrootsAtSocket(std::string& why_not) {
    if (std::optional<std::string> problem = WaylandSocketProblem()) {
        why_not = std::move(*problem);
        return nullptr;
    }
    return OpenWlrootsDesktop(why_not);
}
#endif

#if defined(VELLUMAR_DESKTOP_GNOME) || defined(VELLUMAR_DESKTOP_KDE)
// A desktop names itself in XDG_CURRENT_DESKTOP, a colon-separated list
// ("ubuntu:GNOME" on Ubuntu); the Wayland session of that desktop calls for
// its backend.
std::optional<std::string> WaylandSessionOf(std::string_view desktop) {
    if (!WaylandCalledFor()) return std::nullopt;
    const std::string desktops = VariableValue("XDG_CURRENT_DESKTOP").value_or("");
    std::size_t start = 0;
    while (start <= desktops.size()) {
        const std::size_t end = std::min(desktops.find(':', start), desktops.size());
        if (SameName(std::string_view(desktops).substr(start, end - start), desktop)) {
            return "a Wayland session of " + std::string(desktop) + " (XDG_CURRENT_DESKTOP=" + desktops + ")";
        }
        start = end + 1;
    }
    return std::nullopt;
}
#endif

#ifdef VELLUMAR_DESKTOP_GNOME
std::optional<std::string> GnomeCalledFor() { return WaylandSessionOf("GNOME"); }

std::string GnomePlace() { return ""; }
#endif

#ifdef VELLUMAR_DESKTOP_KDE
// KWin's fake input needs a Wayland connection, so only WAYLAND_DISPLAY
// calls for it.
std::optional<std::string> KdeCalledFor() {
    if (!VariableValue("WAYLAND_DISPLAY")) return std::nullopt;
    return WaylandSessionOf("KDE");
}

std::string KdePlace() { return "on Wayland display " + VariableValue("WAYLAND_DISPLAY").value_or(""); }

// The KDE backend is built only beside the wlroots one, whose check of
// WAYLAND_DISPLAY it shares.
std::unique_ptr<Desktop> OpenKdeAtSocket(std::string& why_not) {
    if (std::optional<std::string> problem = WaylandSocketProblem()) {
        why_not = std::move(*problem);
        return nullptr;
    }
    return OpenKdeDesktop(why_not);
}
#endif

#ifdef VELLUMAR_DESKTOP_WIN32
std::optional<std::string> Win32CalledFor() { return "the program runs on Windows"; }

std::string Win32Place() { return ""; }

std::unique_ptr<Desktop> OpenWin32Desktop(std::string&) { return std::make_unique<Win32Desktop>(); }
#endif

// The automatic choice tries these in order. A Wayland backend goes before
// X11, called for by WAYLAND_DISPLAY or XDG_SESSION_TYPE=wayland, so that the
// DISPLAY of XWayland picks X11 only where no Wayland backend opens.
const std::vector<Backend>& Backends() {
    static const std::vector<Backend> backends{
#ifdef VELLUMAR_DESKTOP_KDE
        {"kde", DesktopKind::Kde, KdeCalledFor, KdePlace, OpenKdeAtSocket},
#endif
#ifdef VELLUMAR_DESKTOP_GNOME
        {"gnome", DesktopKind::Gnome, GnomeCalledFor, GnomePlace, OpenGnomeDesktop},
#endif
#ifdef VELLUMAR_DESKTOP_WLROOTS
        {"wlroots", DesktopKind::Wlroots, WaylandCalledFor, WaylandPlace, OpenWlrootsAtSocket},
#endif
#ifdef VELLUMAR_DESKTOP_X11
        {"x11", DesktopKind::X11, X11CalledFor, X11Place, OpenX11Desktop},
#endif
#ifdef VELLUMAR_DESKTOP_WIN32
        {"win32", DesktopKind::Win32, Win32CalledFor, Win32Place, OpenWin32Desktop},
#endif
    };
    return backends;
}

std::string ListOfNames() {
    const std::vector<std::string> names = DesktopBackendNames();
    std::string list;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) {
            list += i + 1 == names.size() ? " and " : ", ";
        }
        list += names[i];
    }
    return list;
}

DesktopOpening Refused(std::string why_not) {
    DesktopOpening opening;
    opening.explanation = std::move(why_not);
    return opening;
}

std::string Chosen(const Desktop& desktop, const std::string& place, const std::string& why) {
    return "Desktop: " + desktop.Name() + (place.empty() ? "" : " " + place) + " (" + why + ").";
}

DesktopOpening OpenByName(std::string_view requested) {
    if (SameName(requested, kSimulatedName)) {
        auto desktop = std::make_unique<SimulatedDesktop>();
        std::string explanation = Chosen(*desktop, "", "asked for by name");
        return {std::move(desktop), DesktopKind::Simulated, std::move(explanation)};
    }
    const std::vector<Backend>& backends = Backends();
    const auto backend = std::find_if(backends.begin(), backends.end(),
                                      [&](const Backend& b) { return SameName(requested, b.name); });
    if (backend == backends.end()) {
        return Refused("There is no desktop backend named \"" + std::string(requested) +
                       "\"; the known ones are " + ListOfNames() + ".");
    }
    std::string why_not;
    std::unique_ptr<Desktop> desktop = backend->open(why_not);
    if (!desktop) {
        return Refused(why_not);
    }
    std::string explanation = Chosen(*desktop, backend->place(), "asked for by name");
    return {std::move(desktop), backend->kind, std::move(explanation)};
}

// The backends the session calls for, in order; where it calls for none, all
// of them, so that each one's refusal says what is missing.
// Where no backend opens, the refusals in the order a person reads them: the
// X display first where DISPLAY is set (what the person most likely meant),
// then the backends the session calls for, and the session bus, the least
// likely thing to be missing, last.
int RefusalRank(const Backend& backend, bool called_for) {
    if (backend.kind == DesktopKind::X11 && VariableValue("DISPLAY")) return 0;
    if (called_for) return 1;
    return backend.kind == DesktopKind::Gnome ? 3 : 2;
}

struct Refusal {
    int rank;
    std::string why_not;
};

// A compositor that answered without the wlroots protocols, where the session
// does not name GNOME, may still be GNOME's mutter (a headless one names no
// desktop).
std::string GnomeHint([[maybe_unused]] const std::string& why_not) {
#if defined(VELLUMAR_DESKTOP_GNOME) && defined(VELLUMAR_DESKTOP_WLROOTS)
    if (why_not.find("zwlr_virtual_pointer_manager_v1") != std::string::npos) {
        return " If the compositor is GNOME's mutter, --desktop gnome replays through its remote desktop.";
    }
#endif
    return "";
}

std::string InReadingOrder(std::vector<Refusal> refusals) {
    std::stable_sort(refusals.begin(), refusals.end(),
                     [](const Refusal& a, const Refusal& b) { return a.rank < b.rank; });
    // Each reason once: two Wayland backends tried without a session find
    // the same WAYLAND_DISPLAY missing.
    std::string text;
    std::vector<std::string_view> said;
    for (const Refusal& refusal : refusals) {
        if (std::find(said.begin(), said.end(), refusal.why_not) != said.end()) continue;
        said.push_back(refusal.why_not);
        text += (text.empty() ? "" : " ") + refusal.why_not;
    }
    return text;
}

DesktopOpening OpenForSession() {
    struct Candidate {
        const Backend* backend;
        std::string why;
        bool called_for;
    };
    std::vector<Candidate> candidates;
    for (const Backend& backend : Backends()) {
        if (std::optional<std::string> why = backend.called_for()) {
            candidates.push_back({&backend, std::move(*why), true});
        }
    }
    if (candidates.empty()) {
        for (const Backend& backend : Backends()) {
            candidates.push_back({&backend, "the session names no backend, and this one opened", false});
        }
    }
    if (candidates.empty()) {
        return Refused("This build has no desktop backend for this system, only the simulated one.");
    }
    const bool gnome_tried = std::any_of(candidates.begin(), candidates.end(), [](const Candidate& c) {
        return c.backend->kind == DesktopKind::Gnome;
    });
    // A session that names GNOME or KDE runs their compositor, which offers
    // no virtual pointer: the wlroots backend's refusal would only be advice
    // for another desktop.
    if (std::any_of(candidates.begin(), candidates.end(), [](const Candidate& c) {
            return c.called_for &&
                   (c.backend->kind == DesktopKind::Gnome || c.backend->kind == DesktopKind::Kde);
        })) {
        std::erase_if(candidates, [](const Candidate& c) { return c.backend->kind == DesktopKind::Wlroots; });
    }
    std::vector<Refusal> refusals;
    for (const Candidate& candidate : candidates) {
        std::string why_not;
        if (std::unique_ptr<Desktop> desktop = candidate.backend->open(why_not)) {
            // XWayland's replay reaches only X11 windows: where the session's
            // own desktop refused, that refusal is the answer
            // (docs/behaviour.md, "XWayland").
            if (candidate.backend->kind == DesktopKind::X11 && WaylandCalledFor() && !refusals.empty()) {
                return Refused(
                    InReadingOrder(refusals) + " The X display " + VariableValue("DISPLAY").value_or("") +
                    " is XWayland's, where a replay reaches only X11 windows, so it is not used by "
                    "itself; --desktop x11 asks for it.");
            }
            std::string why = candidate.why;
            if (candidate.backend->kind == DesktopKind::X11 && WaylandCalledFor()) {
                desktop = std::make_unique<XWaylandDesktop>(std::move(desktop));
                why +=
                    ", on a Wayland session: it sees the pointer only over X11 windows, so recording and "
                    "Loop "
                    "are off; --desktop x11 turns them on";
            }
            std::string explanation = Chosen(*desktop, candidate.backend->place(), why);
            if (!refusals.empty()) {
                explanation += " Not opened: " + InReadingOrder(refusals);
            }
            return {std::move(desktop), candidate.backend->kind, std::move(explanation)};
        }
        if (!gnome_tried) why_not += GnomeHint(why_not);
        refusals.push_back({RefusalRank(*candidate.backend, candidate.called_for), std::move(why_not)});
    }
    std::string why_not = InReadingOrder(refusals);
    if (!VariableValue("DISPLAY") && !VariableValue("WAYLAND_DISPLAY")) {
        why_not +=
            " Run it inside a desktop session, or set DISPLAY (DISPLAY=:0 is the first X display) or "
            "WAYLAND_DISPLAY to the display to use.";
    }
    return Refused(why_not);
}

}  // namespace

std::vector<std::string> DesktopBackendNames() {
    std::vector<std::string> names;
    for (const Backend& backend : Backends()) {
        names.emplace_back(backend.name);
    }
    names.emplace_back(kSimulatedName);
    return names;
}

DesktopOpening OpenDesktop(std::string_view requested) {
    return requested.empty() ? OpenForSession() : OpenByName(requested);
}

}  // namespace vellumar
