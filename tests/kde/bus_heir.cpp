// Stands in for one of the installed programs that asks the KWin effect for
// a watch, then execs another program that inherits its bus connection.
//
// Usage: bus_heir PROGRAM [ARGS...]
// Opens a session bus connection, asks the effect for a watch and prints
// "granted" or "refused", closes the watch again, then execs PROGRAM with
// ARGS and the connection's descriptor number, the connection kept open
// across the exec. Exits 1 with one line when it cannot.
#include <fcntl.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/wayland/kde/effect/watch_wire.h"

namespace wire = vellumar::kde::wire;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: bus_heir PROGRAM [ARGS...]\n", stderr);
        return 1;
    }
    sd_bus* bus = nullptr;
    if (sd_bus_open_user(&bus) < 0) {
        std::fputs("bus_heir: cannot reach the session bus\n", stderr);
        return 1;
    }
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    const bool granted = sd_bus_call_method(bus, wire::kService, wire::kPath, wire::kInterface, "OpenWatch",
                                            &error, &reply, "") >= 0;
    std::printf("%s\n", granted ? "granted" : "refused");
    std::fflush(stdout);
    sd_bus_message_unref(reply);
    sd_bus_error_free(&error);
    if (granted)
        sd_bus_call_method(bus, wire::kService, wire::kPath, wire::kInterface, "CloseWatch", nullptr, nullptr,
                           "");
    sd_bus_flush(bus);
    const int connection = sd_bus_get_fd(bus);
    fcntl(connection, F_SETFD, 0);
    std::vector<std::string> arguments(argv + 1, argv + argc);
    arguments.push_back(std::to_string(connection));
    std::vector<char*> pointers;
    for (std::string& argument : arguments) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    execvp(pointers[0], pointers.data());
    std::perror("bus_heir: exec");
    return 1;
}
