/*
 * Matches paths against the extension entries and carries the list between memory and its text
 * file. What loading learned about the file stays with the list and is handed back on saving, so
 * the two must be kept together.
 */
#include "files/extension_list.h"

#include "platform/utf16_text_file.h"

#include <QDir>
#include <QFileInfo>

namespace {
constexpr qsizetype kLongestExtensionLine = 256;

QString ExtensionListPath(const QString& dataFolder) {
    return dataFolder + QStringLiteral("/exlist.txt");
}
} // namespace

bool HasValidExtension(const QStringList& extensions, const QString& path) {
    for (const QString& extension : extensions) {
        // The size test comes first so that the dot's index cannot be negative: for "a.wav" and
        // "wav" it is 5 - 3 - 1 = 1.
        if (path.size() > extension.size() && path.endsWith(extension, Qt::CaseSensitive) &&
            path[path.size() - extension.size() - 1] == u'.') {
            return true;
        }
    }
    return false;
}

ExtensionList LoadExtensionList(const QString& dataFolder) {
    const QString path = ExtensionListPath(dataFolder);
    if (!QFileInfo(dataFolder).isDir() || !QFileInfo::exists(path)) {
        return {QStringLiteral("wav"), QStringLiteral("WAV")};
    }
    const Utf16Text file = ReadUtf16File(path);
    if (file.failure) {
        ReportFileFailure(*file.failure, path);
        return {QStringList(), {false, QString()}};
    }
    Utf16Records parsed = SplitRecords(file.text, kLongestExtensionLine);
    if (parsed.malformed) ReportMalformedFileAt(path);
    // Joined before the records are moved out in the return, where they could already be gone.
    QString listText = JoinRecords(parsed.records);
    return {std::move(parsed.records), {!parsed.malformed, std::move(listText)}};
}

void SaveExtensionList(const QString& dataFolder, const ExtensionList& list) {
    QDir().mkdir(dataFolder);
    WriteBackListFile(ExtensionListPath(dataFolder), JoinRecords(list.entries), list.file);
}
