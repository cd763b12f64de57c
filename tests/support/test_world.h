#pragma once
// A private world for a test: HOME, the configuration, documents and runtime
// folders point into a temporary folder, and every message box is recorded
// and answered instead of shown.

#include "platform/message_box.h"

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

class TestWorld {
  public:
    TestWorld();
    ~TestWorld();

    QString Home() const { return m_home.path(); }
    QString Path(const QString& relative) const { return m_home.path() + u'/' + relative; }

    // Boxes shown since the world was made (or since the last TakeMessages).
    QList<MessageRequest> TakeMessages();
    // The answer given to the next boxes.
    void SetAnswer(MessageAnswer answer) { m_answer = answer; }
    // Lets time pass inside the next question, as it does while a learner
    // reads a box: `meanwhile` runs (and may run the event loop while playback
    // goes on) when the next box or dialog that calls PassTimeInQuestion is
    // up, before it is answered. It runs once.
    void SetWhileAsked(std::function<void()> meanwhile) { m_whileAsked = std::move(meanwhile); }
    void PassTimeInQuestion();

  private:
    QTemporaryDir m_home;
    QList<MessageRequest> m_messages;
    MessageAnswer m_answer = MessageAnswer::Ok;
    std::function<void()> m_whileAsked;
    MessageHandler m_previousHandler;
};

// Writes raw bytes to a file, making its folder.
void WriteBytes(const QString& path, const QByteArray& bytes);
QByteArray ReadBytes(const QString& path);
// Gives every file of `paths` one modification time, as two copies of a lesson may have.
void SetModificationTime(const QStringList& paths, const QDateTime& time);
// The UTF-16LE bytes of a text, with the byte order mark.
QByteArray Utf16WithBom(const QString& text);
