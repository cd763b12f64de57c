/*
 * Prepares the learner's data folder on a first run: the shipped samples, the two list files and
 * the settings that go with them. Existing files are left alone, so a repeated run only fills
 * gaps. A folder or list file that cannot be made ends the set-up there, while a sample that fails
 * to copy is passed over.
 */
#include "app/first_run.h"

#include "app/data_folder.h"
#include "platform/settings_store.h"
#include "platform/utf16_text_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// "Office 2007 アクア スタイル": every desktop this program runs on is a recent one.
constexpr int kFirstRunLooks = 119;

// A file already there counts as success whatever it holds; only a failed write gives false.
bool WriteIfMissing(const QString& path, const QString& text) {
    if (QFileInfo::exists(path)) return true;
    return !WriteUtf16File(path, text).has_value();
}

} // namespace

void CopyTreeWithoutOverwrite(const QString& source, const QString& destination) {
    // Makes one level only, so the parent has to exist; an existing folder is simply filled.
    QDir().mkdir(destination);
    const QFileInfoList entries = QDir(source).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString target = destination + u'/' + entry.fileName();
        if (entry.isDir()) {
            // A linked folder is skipped, since a link to one of its own parents would make the
            // recursion go round.
            if (!entry.isSymLink()) CopyTreeWithoutOverwrite(entry.filePath(), target);
        } else if (!QFileInfo::exists(target)) {
            QFile::copy(entry.filePath(), target);
        }
    }
}

void RunFirstRunSetup(const QString& programFilesFolder) {
    WriteSetting(Setting::kLooks, kFirstRunLooks);

    const QString documents = DocumentsFolder();
    const QString dataFolder = DataFolderPath();
    // A Linux desktop may not have made its documents folder yet.
    QDir().mkpath(documents);
    // Looks first because mkdir also gives false for a folder that exists.
    if (!QFileInfo(dataFolder).isDir() && !QDir().mkdir(dataFolder)) return;
    const QString samples = dataFolder + QStringLiteral("/samples");
    if (!QFileInfo(samples).isDir() && !QDir().mkdir(samples)) return;

    const QString shippedSamples = programFilesFolder + QStringLiteral("/samples");
    if (QFileInfo(shippedSamples).isDir()) CopyTreeWithoutOverwrite(shippedSamples, samples);

    // The path is spelled out again here and has to stay equal to `samples`.
    const QString favorite = QStringLiteral("samples") + kFieldSeparator + documents +
                             QStringLiteral("/Talvane/samples") + kFieldSeparator +
                             QStringLiteral("0\n");
    if (!WriteIfMissing(dataFolder + QStringLiteral("/favlist.txt"), favorite)) return;
    if (!WriteIfMissing(dataFolder + QStringLiteral("/exlist.txt"),
                        QStringLiteral("wav\nWAV\nmp3\nMP3\nmpg\nwmv\n"))) {
        return;
    }
    // Set last, so a set-up that ended early leaves the stored path as it was.
    WriteSetting(Setting::kLastPath, samples);
}
