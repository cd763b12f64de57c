#include "platform/utf16_text_file.h"

#include "platform/message_box.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr char kByteOrderMark[] = {'\xFF', '\xFE'};

struct FileBytes {
    QByteArray bytes;
    std::optional<FileFailure> failure;
};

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

// Reads the whole file at `path` when it is a regular file of at most
// `largestBytes`. It is opened without blocking (a FIFO opened for reading
// waits for a writer) and looked at once open, so that what is read is what
// was looked at, even when the name is given to something else meanwhile.
FileBytes ReadRegularFile(const QString& path, qint64 largestBytes) {
    const Descriptor file(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.Fd() < 0) return {{}, FileFailure::Open};
    struct stat info {};
    if (::fstat(file.Fd(), &info) != 0) return {{}, FileFailure::Read};
    // A folder cannot be read as a file, as on every system.
    if (S_ISDIR(info.st_mode)) return {{}, FileFailure::Open};
    if (!S_ISREG(info.st_mode) || info.st_size > largestBytes) return {{}, FileFailure::Malformed};
    QByteArray bytes(static_cast<qsizetype>(info.st_size), Qt::Uninitialized);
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

} // namespace

// A file too large to be a list, or not a file at all, was never read: it is
// moved to "<path>.bak" whole instead of being read to be copied.
bool KeepBackup(const QString& path) {
    const QString backup = path + QStringLiteral(".bak");
    const FileBytes old = ReadRegularFile(path, kLargestListFileBytes);
    if (old.failure == FileFailure::Malformed) {
        if (std::rename(QFile::encodeName(path).constData(),
                        QFile::encodeName(backup).constData()) == 0) {
            return true;
        }
        ReportFileFailure(FileFailure::Create, backup);
        return false;
    }
    if (old.failure) {
        ReportFileFailure(*old.failure, path);
        return false;
    }
    if (const auto failure = WriteWholeFile(backup, old.bytes)) {
        ReportFileFailure(*failure, backup);
        return false;
    }
    return true;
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
        ReportMalformedFile();
        return;
    }
}

void ReportMalformedFile(const QString& suffix) {
    ShowError(QStringLiteral("ファイルが異常です") + suffix);
}

Utf16Text ReadUtf16File(const QString& path, qint64 largestBytes) {
    const FileBytes file = ReadRegularFile(path, largestBytes);
    if (file.failure) return {{}, file.failure};
    const QByteArray& bytes = file.bytes;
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
