#pragma once
// The model answer of a medium, kept beside it in "<name>.fofk": UTF-16LE text
// with the byte order mark, no terminating NUL and no final line end. One
// saved as UTF-8 by a text editor is read too (see utf16_text_file.h).

#include <QString>

#include <optional>

inline constexpr qsizetype kLongestModelAnswer = 2000;
// The largest file that is read. A model answer holds 2000 code units, 4002
// bytes with the mark, but a text editor may have saved a longer text, of
// which the first 2000 are used. A megabyte is the transcript of hours of
// speech; a larger file is not a model answer.
inline constexpr qint64 kLargestModelAnswerFileBytes = 1024 * 1024;

// The model answer at `path`: nothing when there is no file, or when it could
// not be read (the failure has been reported). Only its first 2000 code units
// are used. A FIFO or a larger file is refused unread as a malformed file.
std::optional<QString> ReadModelAnswerFile(const QString& path);
// The file holds more than the 2000 code units that are read of it (written
// by another program): saving over it would lose the rest.
bool ModelAnswerFileIsLonger(const QString& path);
// Writes the whole file; a failure is reported and gives false. A file there
// that reads as UTF-8 is first kept as "<path>.bak", so the first save over a
// text editor's file keeps it as it was.
bool WriteModelAnswerFile(const QString& path, const QString& text);
// Deletes the file, a read-only one too; failures are not reported.
void DeleteModelAnswerFile(const QString& path);
