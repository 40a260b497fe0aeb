// Opens the wlroots backend and says "open"; on a line on its input moves to
// X Y, presses the left button, says "pressed" and waits to be killed: how a
// replay ends when its process dies mid-press. (The line lets the test wait
// until the watcher has taken the pointer the backend brings: a press before
// that reaches no one.)
//
// Usage: wlroots_press_driver X Y

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/wayland/wlroots/open_wlroots_desktop.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: wlroots_press_driver X Y\n");
        return 2;
    }
    std::string why_not;
    const auto desktop = vellumar::OpenWlrootsDesktop(why_not);
    if (desktop == nullptr) {
        std::fprintf(stderr, "wlroots_press_driver: %s\n", why_not.c_str());
        return 1;
    }
    std::puts("open");
    std::fflush(stdout);
    char line[16];
    if (std::fgets(line, sizeof line, stdin) == nullptr) {
        return 1;
    }
    const vellumar::Pixel target{std::atoi(argv[1]), std::atoi(argv[2])};
    const vellumar::InjectionResult result = desktop->Inject(
        {.move_to = target, .left = vellumar::ButtonAction::Press, .right = vellumar::ButtonAction::Keep});
    if (!result.ok()) {
        std::fprintf(stderr, "wlroots_press_driver: %s\n", result.failure.c_str());
        return 1;
    }
    std::puts("pressed");
    std::fflush(stdout);
    for (;;) {
        pause();
    }
}
