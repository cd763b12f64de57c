/*
 * Reads SRT blocks and LRC lyrics into cues, forgiving what a strict reader would refuse. Lines
 * cuts the text, Scanner reads numbers and marks from the front of a piece, and the time functions
 * build on it, giving nothing when a piece does not fit. ParseTimedBlocks feeds a CueCollector
 * line by line, while ParseLrc gathers all stamps first, because a cue's end depends on the stamps
 * after it. Text is cleaned by CleanCueText in both, and a cue left empty is dropped.
 */
#include "sentences/subtitle_parsers.h"

#include "sentences/sentence_timing.h"
#include "sentences/subtitle_reader.h"

#include <algorithm>
#include <optional>

namespace {

// Splits text at "\n", "\r\n" or "\r".
class Lines {
  public:
    // Keeps only a view, as Scanner does, so the text must outlive it and the lines it returns.
    explicit Lines(QStringView text) : m_text(text) {}

    std::optional<QStringView> Next() {
        if (m_done) return std::nullopt;
        qsizetype end = m_at;
        while (end < m_text.size() && m_text[end] != u'\n' && m_text[end] != u'\r')
            ++end;
        const QStringView line = m_text.sliced(m_at, end - m_at);
        // The last line needs no line end. Text that ends in one yields a final empty line, and
        // empty text yields a single empty line.
        if (end == m_text.size()) {
            m_done = true;
        } else {
            const bool crlf =
                m_text[end] == u'\r' && end + 1 < m_text.size() && m_text[end + 1] == u'\n';
            m_at = end + (crlf ? 2 : 1);
        }
        return line;
    }

  private:
    QStringView m_text;
    qsizetype m_at = 0;
    bool m_done = false;
};

// Reads numbers and marks off the front of a piece of text.
class Scanner {
  public:
    explicit Scanner(QStringView text) : m_text(text) {}

    // One to `maxDigits` decimal digits.
    std::optional<qint64> Number(int maxDigits) {
        qint64 value = 0;
        int digits = 0;
        // isDigit also accepts digits of other scripts, for which subtracting '0' would give a
        // wrong value, hence the ASCII bound.
        while (m_at < m_text.size() && m_text[m_at].isDigit() && m_text[m_at].unicode() < 0x80) {
            // Too many digits fail instead of being cut: "123" with a limit of 2 is no number, not
            // 12. The position is not restored, so callers give up after a failure.
            if (++digits > maxDigits) return std::nullopt;
            value = value * 10 + (m_text[m_at++].unicode() - u'0');
        }
        if (digits == 0) return std::nullopt;
        return value;
    }
    // Milliseconds of one to three digits after the point: ".5" is 500 ms.
    std::optional<qint64> Fraction() {
        const qsizetype start = m_at;
        const std::optional<qint64> value = Number(3);
        if (!value) return std::nullopt;
        qint64 milliseconds = *value;
        // Missing places count as zeros on the right: "5" becomes 500 and "05" becomes 50, while
        // "500" is left alone.
        for (qsizetype digits = m_at - start; digits < 3; ++digits)
            milliseconds *= 10;
        return milliseconds;
    }
    bool Skip(QStringView mark) {
        if (!m_text.sliced(m_at).startsWith(mark)) return false;
        m_at += mark.size();
        return true;
    }
    bool SkipOneOf(QStringView marks) {
        if (m_at >= m_text.size() || !marks.contains(m_text[m_at])) return false;
        ++m_at;
        return true;
    }
    void SkipSpaces() {
        while (m_at < m_text.size() && (m_text[m_at] == u' ' || m_text[m_at] == u'\t'))
            ++m_at;
    }
    bool AtEnd() const { return m_at == m_text.size(); }

  private:
    QStringView m_text;
    qsizetype m_at = 0;
};

MediaTime TimeOf(qint64 hours, qint64 minutes, qint64 seconds, qint64 milliseconds) {
    return ((hours * 60 + minutes) * 60 + seconds) * kMediaTimePerSecond +
           milliseconds * kMillisecond;
}

// Far beyond any medium, and safe from overflow in MediaTime.
constexpr int kMostHourDigits = 8;

// [h:]mm:ss followed by "," or "." and its fraction.
std::optional<MediaTime> ClockTime(Scanner& scanner) {
    qint64 parts[3] = {};
    int count = 0;
    do {
        // The first part may turn out to be hours, so it gets the wide limit until the count of
        // parts is known.
        const std::optional<qint64> part = scanner.Number(count == 0 ? kMostHourDigits : 2);
        if (!part) return std::nullopt;
        parts[count++] = *part;
    } while (count < 3 && scanner.Skip(u":"));
    if (count < 2 || !scanner.SkipOneOf(u",.")) return std::nullopt;
    const std::optional<qint64> milliseconds = scanner.Fraction();
    const qint64 hours = count == 3 ? parts[0] : 0;
    // Counted from the back, so both forms fit: "01:02,5" has parts 1 and 2 and gives 62.5 s,
    // "1:01:02,5" has three and gives 3662.5 s.
    const qint64 minutes = parts[count - 2];
    const qint64 seconds = parts[count - 1];
    if (!milliseconds || minutes >= 60 || seconds >= 60 || (count == 2 && parts[0] >= 60))
        return std::nullopt;
    return TimeOf(hours, minutes, seconds, *milliseconds);
}

struct Timing {
    MediaTime start = 0;
    MediaTime end = 0;
};

std::optional<Timing> TimingLine(QStringView line) {
    line = line.trimmed();
    if (line.isEmpty() || !line[0].isDigit()) return std::nullopt;
    Scanner scanner(line);
    const std::optional<MediaTime> start = ClockTime(scanner);
    scanner.SkipSpaces();
    if (!start || !scanner.Skip(u"-->")) return std::nullopt;
    scanner.SkipSpaces();
    const std::optional<MediaTime> end = ClockTime(scanner);
    if (!end) return std::nullopt;
    // The scanner need not be at its end, so positions or settings after the end time do no harm.
    // The order of start and end is not checked here.
    return Timing{*start, *end};
}

bool IsCueNumber(QStringView line) {
    line = line.trimmed();
    return !line.isEmpty() && std::all_of(line.begin(), line.end(), [](QChar c) {
        return c.isDigit() && c.unicode() < 0x80;
    });
}

// Collects the cues of the timed blocks; a cue without text is left out.
class CueCollector {
  public:
    void Start(Timing timing) {
        // Closing the previous cue first is what lets a timing line end a cue when the blank line
        // between them is missing.
        Finish();
        m_open = timing;
    }
    void AddLine(QStringView line) {
        // Lines before the first cue, or after a blank line has closed one, belong to no cue and
        // are dropped.
        if (m_open) m_lines.append(line.toString());
    }
    void Finish() {
        // Does nothing when no cue is open, so several blank lines in a row, or a blank line
        // before Take, are harmless.
        if (m_open) {
            QString text = CleanCueText(m_lines);
            if (!text.isEmpty()) m_cues.append({m_open->start, m_open->end, std::move(text)});
        }
        m_open.reset();
        m_lines.clear();
    }
    QList<SubtitleCue> Take() {
        // The last cue may have no blank line after it and would otherwise be lost.
        Finish();
        return std::move(m_cues);
    }

  private:
    std::optional<Timing> m_open;
    QStringList m_lines;
    QList<SubtitleCue> m_cues;
};

struct LrcStamp {
    MediaTime time = 0;
    QString text;
};

// mm:ss with an optional fraction after "." or ":", the whole of a tag.
std::optional<MediaTime> LrcTime(QStringView tag) {
    Scanner scanner(tag);
    constexpr int kMostMinuteDigits = 6;
    // Minutes may pass 59, since this form has no hours: "75:30" is 4530 s. Tags such as "ar:Name"
    // fail here for want of a number.
    const std::optional<qint64> minutes = scanner.Number(kMostMinuteDigits);
    if (!minutes || !scanner.Skip(u":")) return std::nullopt;
    const std::optional<qint64> seconds = scanner.Number(2);
    if (!seconds || *seconds >= 60) return std::nullopt;
    qint64 milliseconds = 0;
    // A second colon starts a fraction, not a third clock part: "01:02:50" is 62.5 s.
    if (scanner.SkipOneOf(u".:")) {
        const std::optional<qint64> fraction = scanner.Fraction();
        if (!fraction) return std::nullopt;
        milliseconds = *fraction;
    }
    if (!scanner.AtEnd()) return std::nullopt;
    return TimeOf(0, *minutes, *seconds, milliseconds);
}

// The milliseconds of an "offset:+500" tag.
std::optional<qint64> LrcOffset(QStringView tag) {
    if (!tag.startsWith(u"offset:", Qt::CaseInsensitive)) return std::nullopt;
    // 7 is the length of "offset:"; spaces after the colon are allowed.
    Scanner scanner(tag.sliced(7).trimmed());
    const bool negative = scanner.Skip(u"-");
    if (!negative) scanner.Skip(u"+");
    constexpr int kMostOffsetDigits = 9;
    const std::optional<qint64> value = scanner.Number(kMostOffsetDigits);
    if (!value || !scanner.AtEnd()) return std::nullopt;
    return negative ? -*value : *value;
}

} // namespace

QList<SubtitleCue> ParseTimedBlocks(QStringView text) {
    CueCollector cues;
    Lines lines(text);
    std::optional<QStringView> line = lines.Next();
    while (line) {
        // Reading one line ahead tells a cue's number from text: "2" before a timing line is
        // skipped, but "2" before any other line is kept as spoken text.
        const std::optional<QStringView> next = lines.Next();
        if (const std::optional<Timing> timing = TimingLine(*line)) {
            cues.Start(*timing);
        } else if (line->trimmed().isEmpty()) {
            cues.Finish();
        } else if (!(next && IsCueNumber(*line) && TimingLine(*next))) {
            cues.AddLine(*line);
        }
        line = next;
    }
    return cues.Take();
}

QList<SubtitleCue> ParseLrc(QStringView text, MediaTime mediumLength) {
    QList<LrcStamp> stamps;
    qint64 offsetMilliseconds = 0;
    Lines lines(text);
    while (const std::optional<QStringView> line = lines.Next()) {
        QStringView rest = line->trimmed();
        QList<MediaTime> times;
        while (rest.startsWith(u'[')) {
            const qsizetype close = rest.indexOf(u']');
            // A bracket that is never closed is left in place as part of the text.
            if (close < 0) break;
            const QStringView tag = rest.sliced(1, close - 1).trimmed();
            if (const std::optional<MediaTime> time = LrcTime(tag)) times.append(*time);
            // The last valid offset in the file wins and applies to all stamps, those above it
            // included.
            if (const std::optional<qint64> offset = LrcOffset(tag)) offsetMilliseconds = *offset;
            rest = rest.sliced(close + 1);
        }
        if (times.isEmpty()) continue;
        // A stamp given twice on a line is one cue, not two to merge.
        std::sort(times.begin(), times.end());
        // std::unique removes only neighbours, hence the sort: [00:09][00:05][00:09] leaves 5 s
        // and 9 s.
        times.erase(std::unique(times.begin(), times.end()), times.end());
        const QString cueText = CleanCueText({rest.toString()});
        for (const MediaTime time : times)
            stamps.append({time, cueText});
    }
    // Done only after the whole file is read, as the offset may stand anywhere. With +500, a stamp
    // at 12 s moves to 11.5 s and one at 0.2 s stops at 0.
    for (LrcStamp& stamp : stamps)
        stamp.time = std::max<MediaTime>(0, stamp.time - offsetMilliseconds * kMillisecond);
    // Stable, so lines with the same time keep their order in the file.
    std::stable_sort(stamps.begin(), stamps.end(),
                     [](const LrcStamp& a, const LrcStamp& b) { return a.time < b.time; });

    QList<SubtitleCue> cues;
    qsizetype later = 0; // the first stamp after the current one
    for (qsizetype i = 0; i < stamps.size(); ++i) {
        // Passes over equal times, so stamps at 1 s, 1 s and 4 s give two cues that both end at 4
        // s. The stamps are sorted, so `later` only moves forward and the whole pass stays linear.
        while (later < stamps.size() && stamps[later].time <= stamps[i].time)
            ++later;
        if (stamps[i].text.isEmpty()) continue;
        const MediaTime end = later < stamps.size() ? stamps[later].time
                              : mediumLength > 0    ? mediumLength
                                                    : stamps[i].time;
        cues.append({stamps[i].time, end, stamps[i].text});
    }
    return cues;
}
