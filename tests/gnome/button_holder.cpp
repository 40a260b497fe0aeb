// Holds both buttons down on the GNOME desktop until killed: the program a
// test ends by a signal, to see that what it held is let go.
//   button_holder X Y
// Prints "held" once both presses are sent.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/wayland/gnome/gnome_desktop.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: button_holder X Y\n");
        return 2;
    }
    std::string why_not;
    const auto desktop = vellumar::GnomeDesktop::Open(why_not);
    if (desktop == nullptr) {
        std::fprintf(stderr, "button_holder: %s\n", why_not.c_str());
        return 1;
    }
    const vellumar::Pixel at{std::atoi(argv[1]), std::atoi(argv[2])};
    const vellumar::InjectionResult result = desktop->Inject(
        vellumar::PointerEvent{at, vellumar::ButtonAction::Press, vellumar::ButtonAction::Press});
    if (!result.ok()) {
        std::fprintf(stderr, "button_holder: %s\n", result.failure.c_str());
        return 1;
    }
    std::printf("held\n");
    std::fflush(stdout);
    for (;;) pause();
}
