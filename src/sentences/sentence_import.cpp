#include "sentences/sentence_import.h"

#include "files/sidecar_paths.h"
#include "platform/utf16_text_file.h"

#include <QDir>
#include <QFileInfo>

QString SentenceRangeName(int number, const QString& text) {
    QString line = text.simplified();
    line.remove(kFieldSeparator);
    if (line.size() > kNameTextLength) line = line.left(kNameTextLength - 1) + u'…';
    const QString name = QStringLiteral("%1 %2").arg(number, 3, 10, QLatin1Char('0')).arg(line);
    return name.trimmed().left(kLongestRangeName);
}

SentenceImport SentenceImportOf(const QList<SubtitleCue>& sentences) {
    SentenceImport import;
    int number = 0;
    for (const SubtitleCue& sentence : sentences) {
        import.ranges.append(
            {SentenceRangeName(++number, sentence.text), sentence.start, sentence.end});
        import.answers.append(sentence);
    }
    return import;
}

QString ProposedSubtitleFile(const QString& mediaPath) {
    const QString base = SidecarPath(mediaPath, u"");
    const QString baseName = FileNameOf(base);
    // Compared by hand: a base name may hold characters that a wildcard reads.
    const QStringList neighbours =
        QDir(FolderOf(mediaPath)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& extension :
         {QStringLiteral(".srt"), QStringLiteral(".vtt"), QStringLiteral(".lrc")}) {
        if (QFileInfo(base + extension).isFile()) return base + extension;
        for (const QString& name : neighbours) {
            if (name.startsWith(baseName + u'.') && name.endsWith(extension) &&
                name.size() > baseName.size() + extension.size() + 1) {
                return FolderOf(mediaPath) + u'/' + name;
            }
        }
    }
    return {};
}
