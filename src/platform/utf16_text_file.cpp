#include "platform/utf16_text_file.h"

#include "platform/message_box.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr char kByteOrderMark[] = {'\xFF', '\xFE'};
constexpr QByteArrayView kUtf8ByteOrderMark("\xEF\xBB\xBF");
// How much of a file without a byte order mark shows its encoding: 512 code
// units of UTF-16LE, in which the first line of a list of ours always has an
// ASCII character (its line feed, the digits of a range, the "/" that starts
// a path). Only a model answer may have none there, one written all in
// Japanese by another program without the mark.
constexpr qsizetype kEncodingSampleBytes = 1024;

// Closes a file descriptor when it goes.
class Descriptor {
  public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Fd() const { return m_fd; }

  private:
    int m_fd;
};

} // namespace

FileBytes ReadRegularFile(const QString& path, qint64 largestBytes, qint64 readAtMost) {
    const Descriptor file(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.Fd() < 0) return {{}, FileFailure::Open};
    struct stat info {};
    if (::fstat(file.Fd(), &info) != 0) return {{}, FileFailure::Read};
    // A folder cannot be read as a file, as on every system.
    if (S_ISDIR(info.st_mode)) return {{}, FileFailure::Open};
    if (!S_ISREG(info.st_mode) || info.st_size > largestBytes) return {{}, FileFailure::Malformed};
    QByteArray bytes(static_cast<qsizetype>(std::min<qint64>(info.st_size, readAtMost)),
                     Qt::Uninitialized);
    qsizetype got = 0;
    while (got < bytes.size()) {
        const ssize_t read = ::read(file.Fd(), bytes.data() + got, bytes.size() - got);
        if (read < 0 && errno == EINTR) continue;
        if (read < 0) return {{}, FileFailure::Read};
        if (read == 0) break; // it has grown shorter since it was looked at
        got += read;
    }
    bytes.truncate(got);
    return {bytes, std::nullopt};
}

namespace {

QString Utf16LeText(QByteArrayView bytes) {
    // An odd last byte is half a code unit: it is not text.
    const qsizetype units = bytes.size() / 2;
    QString text(units, Qt::Uninitialized);
    const auto* data = reinterpret_cast<const uchar*>(bytes.data());
    for (qsizetype i = 0; i < units; ++i)
        text[i] = QChar(static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8)));
    return text;
}

bool StartsWithByteOrderMark(QByteArrayView bytes) {
    return bytes.startsWith(QByteArrayView(kByteOrderMark, 2));
}

} // namespace

TextEncoding EncodingOf(QByteArrayView bytes) {
    if (StartsWithByteOrderMark(bytes)) return TextEncoding::Utf16Le;
    if (bytes.startsWith(kUtf8ByteOrderMark)) return TextEncoding::Utf8;
    if (bytes.isEmpty()) return TextEncoding::Utf16Le;
    const QByteArrayView sample = bytes.first(std::min(bytes.size(), kEncodingSampleBytes));
    for (qsizetype i = 1; i < sample.size(); i += 2) {
        if (sample[i] == 0) return TextEncoding::Utf16Le;
    }
    return TextEncoding::Utf8;
}

std::optional<QString> DecodeTextFile(QByteArrayView bytes) {
    if (EncodingOf(bytes) == TextEncoding::Utf16Le)
        return Utf16LeText(StartsWithByteOrderMark(bytes) ? bytes.sliced(2) : bytes);
    if (bytes.startsWith(kUtf8ByteOrderMark)) bytes = bytes.sliced(kUtf8ByteOrderMark.size());
    // Stateless: a sequence cut off at the end is an error too. The mark has
    // been taken away, so a second one is text.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                       QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

// A file too large to be a list, or not a file at all, was never read: it is
// moved to "<path>.bak" whole instead of being read to be copied.
QString FreeBackupPath(const QString& path) {
    const auto taken = [](const QString& candidate) {
        const QFileInfo info(candidate);
        return info.exists() || info.isSymLink();
    };
    QString backup = path + QStringLiteral(".bak");
    for (int number = 1; taken(backup); ++number)
        backup = QStringLiteral("%1.%2.bak").arg(path).arg(number);
    return backup;
}

std::optional<FileProblem> BackUpFile(const QString& path) {
    const QString backup = FreeBackupPath(path);
    const FileBytes old = ReadRegularFile(path, kLargestListFileBytes);
    if (old.failure == FileFailure::Malformed) {
        if (std::rename(QFile::encodeName(path).constData(),
                        QFile::encodeName(backup).constData()) == 0) {
            return std::nullopt;
        }
        return FileProblem{FileFailure::Create, backup};
    }
    if (old.failure) return FileProblem{*old.failure, path};
    if (const auto failure = WriteWholeFile(backup, old.bytes))
        return FileProblem{*failure, backup};
    return std::nullopt;
}

bool KeepBackup(const QString& path) {
    const std::optional<FileProblem> problem = BackUpFile(path);
    if (problem) ReportFileFailure(problem->failure, problem->path);
    return !problem;
}

// Only a regular file is looked at: nothing else was saved by a text editor,
// and a file that cannot be read could not be copied either.
bool IsUtf8TextFile(const QString& path) {
    const FileBytes start =
        ReadRegularFile(path, std::numeric_limits<qint64>::max(), kEncodingSampleBytes);
    return !start.failure && EncodingOf(start.bytes) == TextEncoding::Utf8;
}

bool KeepBackupOfUtf8File(const QString& path) {
    return !IsUtf8TextFile(path) || KeepBackup(path);
}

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
        ShowError(QStringLiteral("ファイル読み込み失敗\n\n[%1]").arg(path));
        return;
    case FileFailure::Close:
        ShowError(QStringLiteral("ファイルクローズ失敗\n\n[%1]").arg(path));
        return;
    case FileFailure::Create:
        ShowError(QStringLiteral("ファイル作成失敗\n\n[%1]").arg(path));
        return;
    case FileFailure::Write:
        ShowError(QStringLiteral("ファイル書き込み失敗\n\n[%1]").arg(path));
        return;
    case FileFailure::Malformed:
        ReportMalformedFileAt(path);
        return;
    }
}

void ReportMalformedFileAt(const QString& path, const QString& suffix) {
    ShowError(QStringLiteral("ファイルが異常です%1\n\n[%2]").arg(suffix, path));
}

Utf16Text ReadUtf16File(const QString& path, qint64 largestBytes) {
    const FileBytes file = ReadRegularFile(path, largestBytes);
    if (file.failure) return {{}, file.failure};
    std::optional<QString> text = DecodeTextFile(file.bytes);
    if (!text) return {{}, FileFailure::Malformed};
    return {std::move(*text), std::nullopt};
}

TextUpToNul CutAtNul(QStringView fileText) {
    const qsizetype nul = fileText.indexOf(QChar(0));
    if (nul < 0) return {fileText, false};
    return {fileText.left(nul), nul + 1 < fileText.size()};
}

QByteArray Utf16FileBytes(const QString& text) {
    QByteArray bytes;
    bytes.reserve(2 + text.size() * 2);
    bytes.append(kByteOrderMark, 2);
    for (const QChar c : text) {
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    return bytes;
}

std::optional<FileFailure> WriteUtf16File(const QString& path, const QString& text) {
    return WriteWholeFile(path, Utf16FileBytes(text));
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
    } else if (!KeepBackupOfUtf8File(path)) {
        return false;
    }
    if (const auto failure = WriteUtf16File(path, text)) {
        ReportFileFailure(*failure, path);
        return false;
    }
    return true;
}
