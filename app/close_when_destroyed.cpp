#include "app/close_when_destroyed.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QWidget>
#include <xcb/xcb.h>

namespace vellumar {

CloseWhenDestroyed::CloseWhenDestroyed(QWidget& window) : window_(window) {
    QCoreApplication::instance()->installNativeEventFilter(this);
}

CloseWhenDestroyed::~CloseWhenDestroyed() { QCoreApplication::instance()->removeNativeEventFilter(this); }

bool CloseWhenDestroyed::nativeEventFilter(const QByteArray& event_type, void* message, qintptr*) {
    if (event_type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit only says the event was sent by a client.
    if ((event->response_type & 0x7f) != XCB_DESTROY_NOTIFY) return false;
    const auto* notice = static_cast<const xcb_destroy_notify_event_t*>(message);
    if (notice->window != window_.internalWinId()) return false;
    // Closed from the event loop, not from inside Qt's handling of the event.
    QMetaObject::invokeMethod(&window_, &QWidget::close, Qt::QueuedConnection);
    return false;
}

}  // namespace vellumar
