/*
 * Delivers messages either at once or through the receiver's event queue. A sent event lives on
 * the sender's stack, so its result can be read back; a posted one outlives the call and its
 * result reaches nobody.
 */
#include "base/messages.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

AppMessageEvent* AppMessageEvent::From(QEvent* event) {
    const int type = event->type();
    // The range test also passes unassigned numbers, such as WM_APP + 4.
    const bool ours =
        (type > WM_APP && type <= WM_APP_RANGE_LIST_MENU) || type == WM_COMMAND_MESSAGE;
    return ours ? static_cast<AppMessageEvent*>(event) : nullptr;
}

LRESULT SendAppMessage(QObject* receiver, AppMessage message, WPARAM wParam, LPARAM lParam) {
    AppMessageEvent event(message, wParam, lParam);
    if (receiver->thread() == QThread::currentThread()) {
        QCoreApplication::sendEvent(receiver, &event);
    } else {
        // Blocking keeps `event` alive until the receiver has handled it; on the receiver's own
        // thread this connection would deadlock.
        QMetaObject::invokeMethod(
            receiver, [receiver, &event] { QCoreApplication::sendEvent(receiver, &event); },
            Qt::BlockingQueuedConnection);
    }
    return event.Result();
}

void PostAppMessage(QObject* receiver, AppMessage message, WPARAM wParam, LPARAM lParam) {
    // The queue owns and deletes the event, so it must come from the heap.
    QCoreApplication::postEvent(receiver, new AppMessageEvent(message, wParam, lParam));
}

LRESULT SendAppCommand(QObject* receiver, int commandId) {
    return SendAppMessage(receiver, WM_COMMAND_MESSAGE, static_cast<WPARAM>(commandId));
}

void PostAppCommand(QObject* receiver, int commandId) {
    PostAppMessage(receiver, WM_COMMAND_MESSAGE, static_cast<WPARAM>(commandId));
}
