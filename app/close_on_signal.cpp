#include "app/close_on_signal.h"

#include <QSocketNotifier>
#include <QWidget>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace vellumar {

namespace {

// Every catchable signal whose default action ends the program.
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2};

// Written by the signal handler, read on the window thread.
int wake_pipe[2] = {-1, -1};

extern "C" void RequestClose(int) {
    const int saved_errno = errno;
    const char byte = 1;
    // A full pipe already holds a request; nothing is lost by dropping this one.
    [[maybe_unused]] const ssize_t written = ::write(wake_pipe[1], &byte, 1);
    errno = saved_errno;
}

}  // namespace

CloseOnSignal::CloseOnSignal(QWidget& window) : window_(window) {
    if (::pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    notifier_ = new QSocketNotifier(wake_pipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        while (::read(wake_pipe[0], bytes, sizeof bytes) > 0) {}
        window_.close();
    });
    struct sigaction action = {};
    action.sa_handler = RequestClose;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : kSignals) ::sigaction(signal, &action, nullptr);
}

CloseOnSignal::~CloseOnSignal() {
    for (int signal : kSignals) std::signal(signal, SIG_DFL);
    delete notifier_;
    ::close(wake_pipe[0]);
    ::close(wake_pipe[1]);
    wake_pipe[0] = wake_pipe[1] = -1;
}

}  // namespace vellumar
