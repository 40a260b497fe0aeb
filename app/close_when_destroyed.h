#pragma once

#include <QAbstractNativeEventFilter>
#include <QByteArray>

class QWidget;

namespace vellumar {

// Closes the window when another client destroys its X window (`xdotool
// windowclose`, or any tool that destroys windows). Qt does not notice, so the
// program would run on without a window, a replay driving the pointer until
// its end. Closing it ends the program as the close box does.
class CloseWhenDestroyed final : public QAbstractNativeEventFilter {
public:
    explicit CloseWhenDestroyed(QWidget& window);
    ~CloseWhenDestroyed() override;
    CloseWhenDestroyed(const CloseWhenDestroyed&) = delete;
    CloseWhenDestroyed& operator=(const CloseWhenDestroyed&) = delete;

    bool nativeEventFilter(const QByteArray& event_type, void* message, qintptr* result) override;

private:
    QWidget& window_;
};

}  // namespace vellumar
