/*
 * Handles one model answer file by path, with no state kept between calls; both readers apply the
 * same size limit and NUL cut, so they agree on how long the text is.
 */
#include "answers/model_answer_file.h"

#include "platform/utf16_text_file.h"

#include <QFile>
#include <QFileInfo>

std::optional<QString> ReadModelAnswerFile(const QString& path) {
    if (!QFileInfo::exists(path)) return std::nullopt;
    const Utf16Text file = ReadUtf16File(path, kLargestModelAnswerFileBytes);
    if (file.failure) {
        ReportFileFailure(*file.failure, path);
        return std::nullopt;
    }
    // The NUL cut precedes the limit: units behind a NUL never count towards the 2000.
    return CutAtNul(file.text).text.left(kLongestModelAnswer).toString();
}

bool ModelAnswerFileIsLonger(const QString& path) {
    if (!QFileInfo(path).isFile()) return false;
    const Utf16Text file = ReadUtf16File(path, kLargestModelAnswerFileBytes);
    return !file.failure && CutAtNul(file.text).text.size() > kLongestModelAnswer;
}

bool WriteModelAnswerFile(const QString& path, const QString& text) {
    // The backup precedes the write that replaces the content; without it nothing is written.
    if (!KeepBackupOfUtf8File(path)) return false;
    if (const auto failure = WriteUtf16File(path, text)) {
        ReportFileFailure(*failure, path);
        return false;
    }
    return true;
}

void DeleteModelAnswerFile(const QString& path) {
    // A file's own rights do not keep it from being deleted here.
    QFile::remove(path);
}
