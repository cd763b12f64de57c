#pragma once
// The model answer of a medium, kept beside it in "<name>.fofk": UTF-16LE text
// with the byte order mark, no terminating NUL and no final line end.

#include <QString>

#include <optional>

inline constexpr qsizetype kLongestModelAnswer = 2000;

// The model answer at `path`: nothing when there is no file, or when it could
// not be read (the failure has been reported). Only its first 2000 code units
// are used.
std::optional<QString> ReadModelAnswerFile(const QString& path);
// Writes the whole file; a failure is reported and gives false.
bool WriteModelAnswerFile(const QString& path, const QString& text);
// Deletes the file, a read-only one too; failures are not reported.
void DeleteModelAnswerFile(const QString& path);
