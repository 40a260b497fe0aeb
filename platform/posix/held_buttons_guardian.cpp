#include "platform/held_buttons_guardian.h"
#include "platform/held_buttons_message.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <array>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace vellumar {

namespace {

// A sequenced-packet socket keeps messages (HeldButtonsMessage) whole and in
// order, and its peer's end reads as the end of the stream once every copy of
// this end is closed, which the system does for a process however it ends.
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
    std::map<std::pair<std::string, std::string>, HeldButtonsNews> held;
    std::array<char, kLongestHeldButtonsMessage> message{};
    for (;;) {
        const ssize_t got = ::recv(socket, message.data(), message.size(), 0);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            break;
        }
        auto news = ReadHeldButtonsMessage({message.data(), static_cast<std::size_t>(got)});
        if (news) held[{news->desktop, news->address}] = std::move(*news);
    }
    // A desktop that does not answer (a frozen X server) ends the guardian
    // after a while instead of keeping it for good.
    ::signal(SIGALRM, SIG_DFL);
    ::alarm(kReleaseDeadlineSeconds);
    for (const auto& [where, news] : held) ReleaseHeldButtons(releasers, news);
    ::_exit(0);
}

}  // namespace

std::string StartHeldButtonsGuardian(std::span<const HeldButtonsReleaser> releasers) {
    std::lock_guard lock(guardian_mutex);
    static std::string why_none;
    if (guardian_socket >= 0 || !why_none.empty()) return why_none;
    std::array<int, 2> ends{};
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends.data()) != 0) {
        why_none = NoHeldButtonsGuardian(std::string("socketpair: ") + std::strerror(errno));
        return why_none;
    }
    const pid_t guardian = ::fork();
    if (guardian == 0) {
        ::close(ends[0]);
        KeepOnly(ends[1]);
        Guard(releasers);
    }
    const int fork_error = errno;
    ::close(ends[1]);
    if (guardian < 0) {
        ::close(ends[0]);
        why_none = NoHeldButtonsGuardian(std::string("fork: ") + std::strerror(fork_error));
        return why_none;
    }
    guardian_socket = ends[0];
    return {};
}

void TellGuardianHeld(std::string_view desktop, std::string_view address,
                      std::span<const unsigned char> buttons) {
    const std::string message = HeldButtonsMessage(desktop, address, buttons);
    if (message.size() > kLongestHeldButtonsMessage) return;
    std::lock_guard lock(guardian_mutex);
    if (guardian_socket < 0) return;
    // A guardian that is gone gets no more news; MSG_NOSIGNAL keeps its
    // closed end from raising SIGPIPE here.
    [[maybe_unused]] const ssize_t sent =
        ::send(guardian_socket, message.data(), message.size(), MSG_NOSIGNAL);
}

}  // namespace vellumar
