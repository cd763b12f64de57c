#include "platform/message_box.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdio>

namespace {

// Without windows (a tool, a test that installed nothing) a box is reported on
// the error stream and answered with its default.
MessageAnswer AnswerOnStderr(const MessageRequest& request) {
    std::fprintf(stderr, "[%s] %s\n", qUtf8Printable(request.caption),
                 qUtf8Printable(request.text));
    return request.defaultAnswer;
}

MessageHandler& CurrentHandler() {
    static MessageHandler handler = AnswerOnStderr;
    return handler;
}

} // namespace

MessageHandler SetMessageHandler(MessageHandler handler) {
    MessageHandler previous = std::move(CurrentHandler());
    CurrentHandler() = handler ? std::move(handler) : MessageHandler(AnswerOnStderr);
    return previous;
}

MessageAnswer ShowMessage(const MessageRequest& request) {
    // A box belongs to the user-interface thread; a worker reports through it by message.
    Q_ASSERT(!QCoreApplication::instance() ||
             QThread::currentThread() == QCoreApplication::instance()->thread());
    return CurrentHandler()(request);
}

void ShowError(const QString& text) {
    ShowMessage({.text = text, .caption = ErrorCaption(), .icon = MessageIcon::Error});
}

void ShowAppMessage(const QString& text, QWidget* owner) {
    ShowMessage(
        {.owner = owner, .text = text, .caption = AppCaption(), .icon = MessageIcon::Warning});
}

void ReportAnswerDropped(const QString& path, QWidget* owner) {
    ShowAppMessage(
        QStringLiteral("答える前にファイルが閉じられたため、何も変更しませんでした。\n\n[%1]")
            .arg(path),
        owner);
}
