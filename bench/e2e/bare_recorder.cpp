// The least a recorder can do, to compare the programs' recording cost with:
// one QueryPointer a tick of a timerfd, its reply collected at the next tick
// so that the thread wakes once a tick, the positions kept in memory and
// nothing else. Ends after SECONDS, printing the number of samples.
//
// Usage: bare_recorder PERIOD_MS SECONDS

#include <sys/timerfd.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3 || std::atoi(argv[1]) <= 0 || std::atoi(argv[2]) <= 0) {
        std::fprintf(stderr, "usage: bare_recorder PERIOD_MS SECONDS\n");
        return 2;
    }
    const long period_ns = std::atol(argv[1]) * 1'000'000L;
    const long ticks = std::atol(argv[2]) * 1'000'000'000L / period_ns;
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) != 0) {
        std::fprintf(stderr, "bare_recorder: cannot open the X display\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const int timer = timerfd_create(CLOCK_MONOTONIC, 0);
    const itimerspec every{{period_ns / 1'000'000'000L, period_ns % 1'000'000'000L},
                           {period_ns / 1'000'000'000L, period_ns % 1'000'000'000L}};
    timerfd_settime(timer, 0, &every, nullptr);
    std::vector<std::int32_t> samples;
    samples.reserve(static_cast<std::size_t>(2 * ticks));
    xcb_query_pointer_cookie_t begun = xcb_query_pointer(connection, root);
    xcb_flush(connection);
    for (long tick = 0; tick < ticks; ++tick) {
        std::uint64_t expirations = 0;
        if (read(timer, &expirations, sizeof expirations) != sizeof expirations) return 1;
        const std::unique_ptr<xcb_query_pointer_reply_t, decltype(&std::free)> reply(
            xcb_query_pointer_reply(connection, begun, nullptr), &std::free);
        if (!reply) return 1;
        begun = xcb_query_pointer(connection, root);
        xcb_flush(connection);
        samples.push_back(reply->root_x);
        samples.push_back(reply->root_y);
    }
    std::printf("%zu\n", samples.size() / 2);
    xcb_disconnect(connection);
    return 0;
}
