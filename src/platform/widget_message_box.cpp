/*
 * Shows message requests as modal Qt boxes. Once installed as the message handler,
 * ShowWidgetMessage translates the request's icon, buttons and default answer into Qt's values,
 * runs the box and translates the pressed button back. Nothing is kept between messages.
 */
#include "platform/widget_message_box.h"

#include "platform/message_box.h"

#include <QMessageBox>

namespace {

QMessageBox::StandardButton ToButton(MessageAnswer answer) {
    switch (answer) {
    case MessageAnswer::Ok:
        return QMessageBox::Ok;
    case MessageAnswer::Cancel:
        return QMessageBox::Cancel;
    case MessageAnswer::Yes:
        return QMessageBox::Yes;
    case MessageAnswer::No:
        return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

// Takes exec()'s plain int; a result other than Cancel, Yes or No counts as Ok.
MessageAnswer FromButton(int button) {
    switch (button) {
    case QMessageBox::Cancel:
        return MessageAnswer::Cancel;
    case QMessageBox::Yes:
        return MessageAnswer::Yes;
    case QMessageBox::No:
        return MessageAnswer::No;
    default:
        return MessageAnswer::Ok;
    }
}

// A new button set needs its answers in ToButton and FromButton too, or they come back as Ok.
QMessageBox::StandardButtons ToButtons(MessageButtons buttons) {
    switch (buttons) {
    case MessageButtons::Ok:
        return QMessageBox::Ok;
    case MessageButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case MessageButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon ToIcon(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::None:
        return QMessageBox::NoIcon;
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Error:
        return QMessageBox::Critical;
    case MessageIcon::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

MessageAnswer ShowWidgetMessage(const MessageRequest& request) {
    QMessageBox box(ToIcon(request.icon), request.caption, request.text, ToButtons(request.buttons),
                    request.owner);
    // Qt ignores a default whose button is not in the box, so the answer should belong to the
    // requested set.
    box.setDefaultButton(ToButton(request.defaultAnswer));
    // exec() runs its own event loop: timers and queued calls still arrive while the box is open,
    // so the caller's state may have changed on return.
    return FromButton(box.exec());
}

} // namespace

void InstallWidgetMessageBoxes() {
    SetMessageHandler(ShowWidgetMessage);
}
