#pragma once
// Every message box of the program goes through ShowMessage. The windowed
// program installs real boxes (InstallWidgetMessageBoxes); tests install an
// answerer that records each box and replies, so nothing ever blocks.

#include <QString>

#include <functional>

class QWidget;

enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageIcon { None, Information, Warning, Error, Question };
enum class MessageAnswer { Ok, Cancel, Yes, No };

struct MessageRequest {
    QWidget* owner = nullptr;
    QString text;
    QString caption;
    MessageButtons buttons = MessageButtons::Ok;
    MessageIcon icon = MessageIcon::None;
    MessageAnswer defaultAnswer = MessageAnswer::Ok;
};

using MessageHandler = std::function<MessageAnswer(const MessageRequest&)>;

// Replaces the handler; returns the one it replaces.
MessageHandler SetMessageHandler(MessageHandler handler);

MessageAnswer ShowMessage(const MessageRequest& request);

// The captions the program uses: technical failures, refusals of user actions, confirmations.
inline QString ErrorCaption() {
    return QStringLiteral("err");
}
inline QString AppCaption() {
    return QStringLiteral("Talvane");
}

// A technical failure: caption "err", error icon, no owner.
void ShowError(const QString& text);
// A refusal of a user action: the application's name as caption.
void ShowAppMessage(const QString& text, QWidget* owner = nullptr);
// An answer that came after the medium it was asked about had closed: nothing
// was changed, and the learner is told so, with the file it was about.
void ReportAnswerDropped(const QString& path, QWidget* owner = nullptr);
