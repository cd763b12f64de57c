/*
 * Turns timed sentences into numbered named ranges and looks for a subtitle file beside a medium.
 * SentenceRangesOf puts a shortened text into each name and keeps the full text as the answer;
 * NextSentenceNumber reads the numbers back from such names, so the two must agree on digits
 * followed by a space.
 */
#include "sentences/sentence_import.h"

#include "files/sidecar_paths.h"
#include "platform/utf16_text_file.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

QString SentenceRangeName(int number, const QString& text) {
    QString line = text.simplified();
    line.remove(kFieldSeparator);
    // The "…" counts towards the limit: a line of 50 characters keeps its first 39.
    if (line.size() > kNameTextLength) line = line.left(kNameTextLength - 1) + u'…';
    const QString name = QStringLiteral("%1 %2").arg(number, 3, 10, QLatin1Char('0')).arg(line);
    // An empty text leaves "007 ", which is trimmed to "007".
    return name.trimmed().left(kLongestRangeName);
}

QList<NamedRange> SentenceRangesOf(const QList<SubtitleCue>& sentences, int firstNumber) {
    QList<NamedRange> ranges;
    int number = firstNumber;
    for (const SubtitleCue& sentence : sentences) {
        ranges.append({{SentenceRangeName(number++, sentence.text), sentence.start, sentence.end},
                       sentence.text});
    }
    return ranges;
}

int NextSentenceNumber(const QList<rangelist>& ranges) {
    int highest = 0;
    for (const rangelist& range : ranges) {
        const qsizetype digits = std::find_if_not(range.name.cbegin(), range.name.cend(),
                                                  [](QChar c) { return c.isDigit(); }) -
                                 range.name.cbegin();
        // "004 Hello" and a bare "004" count as 4; "3rd take" does not count.
        if (digits == 0 || (digits < range.name.size() && range.name[digits] != u' ')) continue;
        bool ok = false;
        const int number = range.name.left(digits).toInt(&ok);
        // A number too large for an int is passed over.
        if (ok) highest = std::max(highest, number);
    }
    return highest + 1;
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
            // The length test asks for at least one character between the two dots: "track.en.srt"
            // passes, "track..srt" does not.
            if (name.startsWith(baseName + u'.') && name.endsWith(extension) &&
                name.size() > baseName.size() + extension.size() + 1) {
                return FolderOf(mediaPath) + u'/' + name;
            }
        }
    }
    return {};
}
