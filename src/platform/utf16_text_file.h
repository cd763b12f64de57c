#pragma once
// The program's own text files: UTF-16LE, written with the byte order mark
// FF FE (read with or without it), records ended by U+000A alone, fields of a
// record joined by "●御●目●". Files are written whole through a temporary file
// and an atomic rename, so a crash never leaves half a file.
//
// A learner edits these files in a text editor too, which may save them as
// UTF-8. Their encoding is found from their bytes:
//
//     FF FE ...................................... UTF-16LE after the mark
//     EF BB BF ................................... UTF-8 after the mark
//     a zero byte at an odd offset in the first KiB  UTF-16LE without the mark
//     anything else .............................. UTF-8
//
// A zero byte is the high byte of every ASCII character in UTF-16LE, and text
// saved as UTF-8 holds none. Bytes that are not valid UTF-8 (a file in a legacy
// encoding such as Shift_JIS) make a malformed file, not a text of garbage.
// The program writes its own form only: a file read as UTF-8 is kept as a
// backup ("<path>.bak", see FreeBackupPath) before the first write over it.

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <limits>
#include <optional>

enum class FileFailure {
    Open,
    Read,
    Close,
    Create,
    Write,
    // Not a regular file (a FIFO, a device), or larger than its format holds:
    // not one of the program's files, never read. Or bytes that are no text
    // (invalid UTF-8). Reported as a malformed file.
    Malformed,
};

// Shows the program's message for a file failure (caption "err").
void ReportFileFailure(FileFailure failure, const QString& path);
// Shows the message for a malformed file: "ファイルが異常です" and `suffix` (the
// field at fault in a range file), then the file, as every message about a
// file names it: "\n\n[<path>]".
void ReportMalformedFileAt(const QString& path, const QString& suffix = {});

inline const QString kFieldSeparator = QStringLiteral("●御●目●");

enum class TextEncoding { Utf16Le, Utf8 };

// The encoding that a text file's bytes are read in, found from their first
// KiB as above. No bytes at all are the program's own form.
TextEncoding EncodingOf(QByteArrayView bytes);

// The text that a file's bytes hold, without the byte order mark; nothing when
// they are read as UTF-8 and are not valid UTF-8. An odd last byte of UTF-16LE
// is half a code unit: it is not text.
std::optional<QString> DecodeTextFile(QByteArrayView bytes);

struct Utf16Text {
    // All of the file's text: it ends at the first U+0000 (CutAtNul), and the
    // readers need to see what follows it.
    QString text;
    std::optional<FileFailure> failure; // set when the file could not be read
};

// The largest list file that is read (favorites, valid extensions, ranges).
// A list that a learner keeps stays far below it: tens of thousands of
// ranges or favorites in the program's own form. A larger file is not a
// list of ours, and loading it would take a long time and fill the panes
// with more rows than anyone can use.
inline constexpr qint64 kLargestListFileBytes = 8 * 1024 * 1024;

struct FileBytes {
    QByteArray bytes;
    std::optional<FileFailure> failure;
};

// Reads the file at `path`, its first `readAtMost` bytes, when it is a regular
// file of at most `largestBytes`. It is opened without blocking (a FIFO
// opened for reading waits for a writer) and looked at once open, so that
// what is read is what was looked at, even when the name is given to
// something else meanwhile. A folder fails as Open; anything else that is no
// regular file, or a larger file, as Malformed.
FileBytes ReadRegularFile(const QString& path, qint64 largestBytes,
                          qint64 readAtMost = std::numeric_limits<qint64>::max());

// Reads the whole file, when it is a regular file of at most `largestBytes`,
// in the encoding its bytes show; anything else is refused unread, without
// waiting, and invalid UTF-8 is refused once read (FileFailure::Malformed).
Utf16Text ReadUtf16File(const QString& path, qint64 largestBytes = kLargestListFileBytes);

// The text of a file ends at its first U+0000. A file with anything after
// that did not load whole: what follows is not read, and writing the list
// back would lose it.
struct TextUpToNul {
    QStringView text;      // up to the first U+0000
    bool cutShort = false; // something follows that U+0000
};
TextUpToNul CutAtNul(QStringView fileText);

struct FileProblem {
    FileFailure failure;
    QString path; // the file the failure is about
};

// Where the next backup of `path` goes: "<path>.bak", or when that name is
// taken, "<path>.1.bak", "<path>.2.bak" and so on. A backup that exists is
// never replaced, so the oldest copy keeps the plain name.
QString FreeBackupPath(const QString& path);
// Keeps the file at `path`, as it is, under FreeBackupPath; the problem, if any.
std::optional<FileProblem> BackUpFile(const QString& path);
// BackUpFile, reporting a failure. False when it could not be kept.
bool KeepBackup(const QString& path);

// A regular file at `path` whose bytes read as UTF-8: saved by another program.
bool IsUtf8TextFile(const QString& path);

// Before the program writes its own form over the file at `path`: a regular
// file that reads as UTF-8 (saved by another program) is first kept with
// KeepBackup. True when there was nothing to keep or it was kept.
bool KeepBackupOfUtf8File(const QString& path);

// Writes `bytes` as the whole file at `path`, through a temporary file renamed
// over it; returns the failure, if any.
std::optional<FileFailure> WriteWholeFile(const QString& path, const QByteArray& bytes);

// FF FE and then `text`: the bytes of a file in the program's own form.
QByteArray Utf16FileBytes(const QString& text);
// Writes FF FE and then `text`; returns the failure, if any.
std::optional<FileFailure> WriteUtf16File(const QString& path, const QString& text);

struct Utf16Records {
    QStringList records;
    // A line of `longestLine` or more characters, a last line without U+000A,
    // or anything after a U+0000.
    bool malformed = false;
};

// Splits the text of a file (up to its first U+0000) into its lines; parsing
// stops at the first malformed line and keeps the lines before it.
Utf16Records SplitRecords(QStringView fileText, qsizetype longestLine);

// Each record followed by U+000A.
QString JoinRecords(const QStringList& records);

// How a list file that the program reads and later writes back was found. A
// file that did not load whole (it could not be read, or it is malformed) is
// never written over with the part of it that was read: that would lose the
// learner's file, say one saved in a legacy encoding by a text editor.
struct ListFileReading {
    bool whole = true; // read whole, or there was no file to read
    QString listText;  // the list as read, in the form in which it is written
};

// Writes `text` (FF FE, then the text) to the list file `path` read as `reading`:
// - it loaded whole: written, after keeping a file that reads as UTF-8 as
//   "<path>.bak" (KeepBackupOfUtf8File);
// - it did not, and `text` is the list as read (the learner changed nothing):
//   left alone, byte for byte, so that it is reported again when next read;
// - it did not, and the list changed: the old file is first kept beside it
//   (KeepBackup), and only then is it written (one
//   that was never read, too large or not a file, is moved there whole).
// Failures are reported. True when `path` now holds `text`.
bool WriteBackListFile(const QString& path, const QString& text, const ListFileReading& reading);
