#include "answers/model_answer_file.h"

#include "platform/utf16_text_file.h"

#include <QFileInfo>

std::optional<QString> ReadModelAnswerFile(const QString& path) {
    if (!QFileInfo::exists(path)) return std::nullopt;
    const Utf16Text file = ReadUtf16File(path);
    if (file.failure) {
        ReportFileFailure(*file.failure, path);
        return std::nullopt;
    }
    return file.text.left(kLongestModelAnswer);
}
