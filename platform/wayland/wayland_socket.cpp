#include "platform/wayland/wayland_socket.h"

#include <sys/stat.h>

#include <cstdlib>

#include "platform/session_environment.h"

namespace vellumar {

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

}  // namespace vellumar
