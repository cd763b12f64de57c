#include "fuzz_support.h"

#include "platform/message_box.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

int g_messages = 0;

// Every input is written to a file, and the readers' writes flush theirs: in
// memory that costs nothing, on a disk it bounds a run to a few hundred inputs
// a second.
QString TemporaryTemplate() {
    const QString memory = QStringLiteral("/dev/shm");
    const QFileInfo folder(memory);
    const QString base = folder.isDir() && folder.isWritable() ? memory : QDir::tempPath();
    return base + QStringLiteral("/talvane-fuzz-XXXXXX");
}

struct FuzzWorld {
    FuzzWorld() {
        if (!home.isValid()) {
            std::fprintf(stderr, "cannot make a temporary folder\n");
            std::abort();
        }
        for (const char* folder : {"config", "Documents", "Desktop", "runtime"})
            QDir(home.path()).mkpath(QString::fromLatin1(folder));
        const QString runtime = home.path() + QStringLiteral("/runtime");
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner);
        qputenv("HOME", home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
        qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
        // Qt's warnings about what it met in a hostile file would only slow the
        // run; a fatal one still ends it.
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(text));
        });
        // A box that waited for an answer would stop the run.
        SetMessageHandler([](const MessageRequest& request) {
            ++g_messages;
            return request.defaultAnswer;
        });
    }
    QTemporaryDir home{TemporaryTemplate()}; // owner-only rights, removed at exit
};

} // namespace

QString FuzzFolder() {
    static FuzzWorld world;
    return world.home.path();
}

QString WriteFuzzInput(const QString& relative, const uint8_t* data, size_t size) {
    const QString path = FuzzFolder() + u'/' + relative;
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) !=
            static_cast<qint64>(size)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::abort();
    }
    return path;
}

QString Utf16FromBytes(const uint8_t* data, size_t size) {
    const qsizetype units = static_cast<qsizetype>(size / 2);
    QString text(units, Qt::Uninitialized);
    for (qsizetype i = 0; i < units; ++i)
        text[i] = QChar(static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8)));
    return text;
}

int TakeMessageCount() {
    return std::exchange(g_messages, 0);
}

void FuzzCheck(bool holds, const char* promise) {
    if (holds) return;
    std::fprintf(stderr, "broken promise: %s\n", promise);
    std::abort();
}
