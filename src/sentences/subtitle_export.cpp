/*
 * Turns a list of cues into the bytes of a subtitle file, and picks the format from a path's
 * suffix. SubtitleFileBytes sends labels to AudacityLabels and both SRT and WebVTT to TimedBlocks,
 * which differ only in header, numbering, decimal mark and escaping. Cues are written in the order
 * given, with no sorting or checking of their times.
 */
#include "sentences/subtitle_export.h"

#include <QFileInfo>
#include <QStringList>

namespace {

// A text's lines without the empty ones, which would end a cue.
QStringList TextLines(const QString& text) {
    QStringList lines;
    for (const QString& line : text.split(u'\n')) {
        QString trimmed = line.trimmed();
        if (!trimmed.isEmpty()) lines.append(std::move(trimmed));
    }
    return lines;
}

// "HH:MM:SS" and the milliseconds after `point`, to the nearest millisecond.
QByteArray ClockText(MediaTime time, char point) {
    // The time counts units of 100 ns, and a negative one is written as 0. Rounding comes before
    // the split, so a carry reaches the seconds and minutes: 12,345,678 gives 1235 ms,
    // "00:00:01,235" with a comma.
    const qint64 milliseconds = (std::max<MediaTime>(0, time) + 5'000) / 10'000;
    const qint64 seconds = milliseconds / 1000;
    return QString::asprintf("%02lld:%02lld:%02lld%c%03lld", seconds / 3600, seconds / 60 % 60,
                             seconds % 60, point, milliseconds % 1000)
        .toLatin1();
}

// In seconds with six decimals, to the nearest microsecond.
QByteArray SecondsText(MediaTime time) {
    const qint64 microseconds = (std::max<MediaTime>(0, time) + 5) / 10;
    return QString::asprintf("%lld.%06lld", microseconds / 1'000'000, microseconds % 1'000'000)
        .toLatin1();
}

// WebVTT reads "&" and "<" as markup, and "-->" may not stand in a cue's text.
QString EscapedForWebVtt(QString line) {
    // "&" has to go first, or the "&" of a fresh "&lt;" would be escaped again into "&amp;lt;".
    return line.replace(u'&', QStringLiteral("&amp;"))
        .replace(u'<', QStringLiteral("&lt;"))
        .replace(u'>', QStringLiteral("&gt;"));
}

QByteArray TimedBlocks(const QList<SubtitleCue>& cues, SubtitleExportFormat format) {
    const bool webVtt = format == SubtitleExportFormat::WebVtt;
    const char point = webVtt ? '.' : ',';
    QByteArray bytes = webVtt ? "WEBVTT\n" : "";
    for (qsizetype i = 0; i < cues.size(); ++i) {
        // The blank line that parts blocks: WebVTT needs one after its header too, SRT only
        // between cues.
        if (webVtt || i > 0) bytes += '\n';
        if (!webVtt) bytes += QByteArray::number(i + 1) + '\n';
        bytes += ClockText(cues[i].start, point) + " --> " + ClockText(cues[i].end, point) + '\n';
        // A cue without text still gets its timing line, so SRT numbers stay in step with the
        // list.
        for (const QString& line : TextLines(cues[i].text))
            bytes += (webVtt ? EscapedForWebVtt(line) : line).toUtf8() + '\n';
    }
    return bytes;
}

QByteArray AudacityLabels(const QList<SubtitleCue>& cues) {
    QByteArray bytes;
    for (const SubtitleCue& cue : cues) {
        // A tab would start another field.
        const QString text = TextLines(cue.text).join(u' ').replace(u'\t', u' ');
        bytes += SecondsText(cue.start) + '\t' + SecondsText(cue.end) + '\t' + text.toUtf8() + '\n';
    }
    return bytes;
}

} // namespace

std::optional<SubtitleExportFormat> SubtitleExportFormatOfPath(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"srt") return SubtitleExportFormat::Srt;
    if (suffix == u"vtt") return SubtitleExportFormat::WebVtt;
    if (suffix == u"txt") return SubtitleExportFormat::AudacityLabels;
    return std::nullopt;
}

QByteArray SubtitleFileBytes(const QList<SubtitleCue>& cues, SubtitleExportFormat format) {
    if (format == SubtitleExportFormat::AudacityLabels) return AudacityLabels(cues);
    return TimedBlocks(cues, format);
}
