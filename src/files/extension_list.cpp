#include "files/extension_list.h"

#include "platform/utf16_text_file.h"

#include <QDir>
#include <QFileInfo>

namespace {
constexpr qsizetype kLongestExtensionLine = 256;

QString ExtensionListPath(const QString& dataFolder) { return dataFolder + QStringLiteral("/exlist.txt"); }
} // namespace

bool HasValidExtension(const QStringList& extensions, const QString& path) {
    for (const QString& extension : extensions) {
        if (path.size() > extension.size() && path.endsWith(extension, Qt::CaseSensitive) &&
            path[path.size() - extension.size() - 1] == u'.') {
            return true;
        }
    }
    return false;
}

QStringList LoadExtensionList(const QString& dataFolder) {
    const QString path = ExtensionListPath(dataFolder);
    if (!QFileInfo(dataFolder).isDir() || !QFileInfo::exists(path)) {
        return {QStringLiteral("wav"), QStringLiteral("WAV")};
    }
    const Utf16Text file = ReadUtf16File(path);
    if (file.failure) {
        ReportFileFailure(*file.failure, path);
        return {};
    }
    Utf16Records parsed = SplitRecords(file.text, kLongestExtensionLine);
    if (parsed.malformed) ReportMalformedFile();
    return parsed.records;
}

void SaveExtensionList(const QString& dataFolder, const QStringList& extensions) {
    QDir().mkdir(dataFolder);
    const QString path = ExtensionListPath(dataFolder);
    if (const auto failure = WriteUtf16File(path, JoinRecords(extensions))) {
        ReportFileFailure(*failure, path);
    }
}
