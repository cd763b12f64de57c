/*
 * Sets up the temporary home of a test and stands in for its message boxes, with helpers for the
 * files it needs. The constructor points the environment at the new folders, so a TestWorld must
 * exist before code under test looks them up.
 */
#include "test_world.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

TestWorld::TestWorld() {
    for (const char* folder : {"config", "Documents", "Desktop", "runtime"}) {
        QDir(m_home.path()).mkpath(QString::fromLatin1(folder));
    }
    QFile::setPermissions(Path(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HOME", m_home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", Path(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", Path(QStringLiteral("runtime")).toLocal8Bit());
    // The request is recorded before time passes and the answer is read after, so the `meanwhile`
    // callback can take the message or change the answer.
    m_previousHandler = SetMessageHandler([this](const MessageRequest& request) {
        m_messages.append(request);
        PassTimeInQuestion();
        return m_answer;
    });
}

TestWorld::~TestWorld() {
    // The installed handler captures `this`, so it must not outlive the object.
    SetMessageHandler(m_previousHandler);
}

void TestWorld::PassTimeInQuestion() {
    // Emptied before it runs, so a second question raised from inside the callback doesn't start
    // it again.
    if (const std::function<void()> meanwhile = std::exchange(m_whileAsked, {})) meanwhile();
}

QList<MessageRequest> TestWorld::TakeMessages() {
    return std::exchange(m_messages, {});
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    file.write(bytes);
}

void SetModificationTime(const QStringList& paths, const QDateTime& time) {
    for (const QString& path : paths) {
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite) ||
            !file.setFileTime(time, QFileDevice::FileModificationTime))
            qFatal("cannot set the time of %s", qPrintable(path));
    }
}

QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    // A file that can't be opened reads the same as an empty one.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

QByteArray Utf16WithBom(const QString& text) {
    QByteArray bytes("\xFF\xFE", 2);
    // Low byte first: U+20AC becomes AC 20.
    for (const QChar c : text) {
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    return bytes;
}
