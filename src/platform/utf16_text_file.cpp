#include "platform/utf16_text_file.h"

#include "platform/message_box.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {
constexpr char kByteOrderMark[] = {'\xFF', '\xFE'};

// Copies the file at `path`, as it is, to "<path>.bak"; reports a failure.
bool KeepBackup(const QString& path) {
    QFile old(path);
    if (!old.open(QIODevice::ReadOnly)) {
        ReportFileFailure(FileFailure::Open, path);
        return false;
    }
    const QByteArray bytes = old.readAll();
    if (old.error() != QFileDevice::NoError) {
        ReportFileFailure(FileFailure::Read, path);
        return false;
    }
    const QString backup = path + QStringLiteral(".bak");
    if (const auto failure = WriteWholeFile(backup, bytes)) {
        ReportFileFailure(*failure, backup);
        return false;
    }
    return true;
}
} // namespace

std::optional<FileFailure> WriteWholeFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return FileFailure::Create;
    // commit() would rename a file whose buffered bytes never reached the
    // disk (a full disk), so the write is flushed and checked first.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.cancelWriting();
        return FileFailure::Write;
    }
    if (!file.commit()) return FileFailure::Close;
    return std::nullopt;
}

void ReportFileFailure(FileFailure failure, const QString& path) {
    switch (failure) {
    case FileFailure::Open:
        ShowError(QStringLiteral("ファイル読み込み失敗\n\n[%1]").arg(path));
        return;
    case FileFailure::Read:
        ShowError(QStringLiteral("ファイル読み込み失敗"));
        return;
    case FileFailure::Close:
        ShowError(QStringLiteral("ファイルクローズ失敗"));
        return;
    case FileFailure::Create:
        ShowError(QStringLiteral("ファイル作成失敗\n\n[%1]").arg(path));
        return;
    case FileFailure::Write:
        ShowError(QStringLiteral("ファイル書き込み失敗"));
        return;
    }
}

void ReportMalformedFile(const QString& suffix) {
    ShowError(QStringLiteral("ファイルが異常です") + suffix);
}

Utf16Text ReadUtf16File(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {{}, FileFailure::Open};
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return {{}, FileFailure::Read};
    qsizetype start = 0;
    if (bytes.size() >= 2 && bytes[0] == kByteOrderMark[0] && bytes[1] == kByteOrderMark[1])
        start = 2;
    // An odd last byte is half a code unit: it is not text.
    const qsizetype units = (bytes.size() - start) / 2;
    QString text(units, Qt::Uninitialized);
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData() + start);
    for (qsizetype i = 0; i < units; ++i) {
        text[i] = QChar(static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8)));
    }
    return {text, std::nullopt};
}

TextUpToNul CutAtNul(QStringView fileText) {
    const qsizetype nul = fileText.indexOf(QChar(0));
    if (nul < 0) return {fileText, false};
    return {fileText.left(nul), nul + 1 < fileText.size()};
}

std::optional<FileFailure> WriteUtf16File(const QString& path, const QString& text) {
    QByteArray bytes;
    bytes.reserve(2 + text.size() * 2);
    bytes.append(kByteOrderMark, 2);
    for (const QChar c : text) {
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    return WriteWholeFile(path, bytes);
}

Utf16Records SplitRecords(QStringView fileText, qsizetype longestLine) {
    const TextUpToNul cut = CutAtNul(fileText);
    const QStringView text = cut.text;
    Utf16Records result;
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype end = text.indexOf(u'\n', start);
        const qsizetype lineEnd = end < 0 ? text.size() : end;
        if (end < 0 || lineEnd - start >= longestLine) {
            result.malformed = true;
            break;
        }
        result.records.append(text.mid(start, lineEnd - start).toString());
        start = end + 1;
    }
    result.malformed = result.malformed || cut.cutShort;
    return result;
}

QString JoinRecords(const QStringList& records) {
    QString text;
    for (const QString& record : records) {
        text += record;
        text += u'\n';
    }
    return text;
}

bool WriteBackListFile(const QString& path, const QString& text, const ListFileReading& reading) {
    if (!reading.whole) {
        if (text == reading.listText) return false;
        // A file that has gone meanwhile has nothing left to keep.
        if (QFileInfo::exists(path) && !KeepBackup(path)) return false;
    }
    if (const auto failure = WriteUtf16File(path, text)) {
        ReportFileFailure(*failure, path);
        return false;
    }
    return true;
}
