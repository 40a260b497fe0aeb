#pragma once

#include <QObject>

class QSocketNotifier;
class QWidget;

namespace vellumar {

// Closes the window when the program is told to end (SIGTERM, SIGINT, SIGHUP,
// SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2: logout, Ctrl+C, kill), so the
// close path runs: a replay stops and lets go of
// the buttons it holds, which would otherwise stay down on the desktop after
// the program is gone. The signal handler only writes a byte to a pipe; the
// window thread reads it and closes the window.
class CloseOnSignal final : public QObject {
public:
    explicit CloseOnSignal(QWidget& window);
    ~CloseOnSignal() override;
    CloseOnSignal(const CloseOnSignal&) = delete;
    CloseOnSignal& operator=(const CloseOnSignal&) = delete;

private:
    QWidget& window_;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace vellumar
