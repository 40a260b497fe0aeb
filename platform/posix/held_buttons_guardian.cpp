#include "platform/held_buttons_guardian.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <array>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace vellumar {

namespace {

// A message is the desktop's name, a NUL, the address, a NUL, then one byte
// per button held; a sequenced-packet socket keeps messages whole and in
// order, and its peer's end reads as the end of the stream once every copy of
// this end is closed, which the system does for a process however it ends.
constexpr std::size_t kLongestMessage = 1024;
constexpr unsigned kReleaseDeadlineSeconds = 5;

// The program's end of the socket, -1 while no guardian runs.
int guardian_socket = -1;
std::mutex guardian_mutex;

// Ignored, so the signals that end the program (a terminal's Ctrl+C reaches
// its whole process group) leave the guardian to do its work.
void IgnoreEverySignal() {
    for (int number = 1; number < NSIG; ++number) {
        if (number != SIGKILL && number != SIGSTOP) ::signal(number, SIG_IGN);
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

// Keeps only the socket, the standard descriptors pointed at /dev/null: a
// pipe the program's output goes to then ends with the program, not with the
// guardian.
void KeepOnly(int socket) {
    const int null = ::open("/dev/null", O_RDWR);
    for (int standard = 0; standard <= 2; ++standard) ::dup2(null, standard);
    ::dup2(socket, 3);
    ::close_range(4, ~0U, 0);
}

[[noreturn]] void Guard(std::span<const HeldButtonsReleaser> releasers) {
    ::prctl(PR_SET_NAME, "vellumar10-guard");
    IgnoreEverySignal();
    constexpr int socket = 3;
    // What each desktop's injections hold, by desktop and address.
    std::map<std::pair<std::string, std::string>, std::vector<unsigned char>> held;
    std::array<char, kLongestMessage> message{};
    for (;;) {
        const ssize_t got = ::recv(socket, message.data(), message.size(), 0);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            break;
        }
        const char* begin = message.data();
        const char* end = begin + got;
        const char* desktop_end = std::find(begin, end, '\0');
        const char* address_end = desktop_end == end ? end : std::find(desktop_end + 1, end, '\0');
        if (address_end == end) continue;
        held[{std::string(begin, desktop_end), std::string(desktop_end + 1, address_end)}] =
            std::vector<unsigned char>(address_end + 1, end);
    }
    // A desktop that does not answer (a frozen X server) ends the guardian
    // after a while instead of keeping it for good.
    ::signal(SIGALRM, SIG_DFL);
    ::alarm(kReleaseDeadlineSeconds);
    for (const auto& [where, buttons] : held) {
        if (buttons.empty()) continue;
        const auto releaser =
            std::find_if(releasers.begin(), releasers.end(),
                         [&](const HeldButtonsReleaser& r) { return r.desktop == where.first; });
        if (releaser != releasers.end()) releaser->release(where.second, buttons);
    }
    ::_exit(0);
}

}  // namespace

void StartHeldButtonsGuardian(std::span<const HeldButtonsReleaser> releasers) {
    std::lock_guard lock(guardian_mutex);
    if (guardian_socket >= 0) return;
    std::array<int, 2> ends{};
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends.data()) != 0) return;
    const pid_t guardian = ::fork();
    if (guardian == 0) {
        ::close(ends[0]);
        KeepOnly(ends[1]);
        Guard(releasers);
    }
    ::close(ends[1]);
    if (guardian < 0) {
        ::close(ends[0]);
        return;
    }
    guardian_socket = ends[0];
}

void TellGuardianHeld(std::string_view desktop, std::string_view address,
                      std::span<const unsigned char> buttons) {
    std::string message;
    message.reserve(desktop.size() + address.size() + 2 + buttons.size());
    message.append(desktop).push_back('\0');
    message.append(address).push_back('\0');
    message.append(buttons.begin(), buttons.end());
    if (message.size() > kLongestMessage) return;
    std::lock_guard lock(guardian_mutex);
    if (guardian_socket < 0) return;
    // A guardian that is gone gets no more news; MSG_NOSIGNAL keeps its
    // closed end from raising SIGPIPE here.
    [[maybe_unused]] const ssize_t sent =
        ::send(guardian_socket, message.data(), message.size(), MSG_NOSIGNAL);
}

}  // namespace vellumar
