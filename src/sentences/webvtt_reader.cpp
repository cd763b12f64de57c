// WebVTT's parser, step by step as the W3C specification gives it:
//
//   NUL -> U+FFFD, CR LF and CR -> LF
//   -> signature line -> header block -> blocks, each apart by blank lines:
//      [identifier] timing line, cue text up to a blank line or a "-->" line
//   -> each cue text through the cue text tokenizer (text, references, tags)
//
// A block whose timing line does not parse is no cue; its lines are not text.

#include "sentences/webvtt_reader.h"

#include "sentences/character_references.h"
#include "sentences/sentence_text.h"
#include "sentences/sentence_timing.h"

namespace {

// WebVTT's whitespace within a line: space, tab, form feed (and line ends,
// which a line does not hold).
bool IsWebVttSpace(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\f' || c == u'\n' || c == u'\r';
}

bool IsAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Far beyond any medium, and safe from overflow in MediaTime.
constexpr qsizetype kMostHourDigits = 8;

// "Collect a WebVTT timestamp": [hh…:]mm:ss.ttt with exactly two digits of
// minutes and seconds (at most 59) and three after the point; hours of any
// number of digits, and only when they are given may the first part be other
// than two digits.
class TimestampReader {
  public:
    TimestampReader(QStringView text, qsizetype at) : m_text(text), m_at(at) {}

    std::optional<MediaTime> Read() {
        qsizetype digits = 0;
        const std::optional<qint64> first = Digits(digits);
        if (!first) return std::nullopt;
        const bool hours = digits != 2 || *first > 59;
        if (digits > kMostHourDigits || !Skip(u":")) return std::nullopt;
        std::optional<qint64> second = Digits(digits);
        if (!second || digits != 2) return std::nullopt;
        qint64 h = 0, m = *first, s = *second;
        if (hours || (m_at < m_text.size() && m_text[m_at] == u':')) {
            if (!Skip(u":")) return std::nullopt;
            const std::optional<qint64> third = Digits(digits);
            if (!third || digits != 2) return std::nullopt;
            h = *first;
            m = *second;
            s = *third;
        }
        if (!Skip(u".")) return std::nullopt;
        const std::optional<qint64> fraction = Digits(digits);
        if (!fraction || digits != 3 || m > 59 || s > 59) return std::nullopt;
        return ((h * 60 + m) * 60 + s) * kMediaTimePerSecond + *fraction * kMillisecond;
    }
    qsizetype At() const { return m_at; }
    void SkipSpaces() {
        while (m_at < m_text.size() && IsWebVttSpace(m_text[m_at]))
            ++m_at;
    }
    bool Skip(QStringView mark) {
        if (!m_text.sliced(m_at).startsWith(mark)) return false;
        m_at += mark.size();
        return true;
    }

  private:
    // Collects ASCII digits; their value (nothing when there is none, or too
    // many to be a time) and how many there were.
    std::optional<qint64> Digits(qsizetype& count) {
        const qsizetype start = m_at;
        qint64 value = 0;
        while (m_at < m_text.size() && IsAsciiDigit(m_text[m_at])) {
            if (m_at - start < kMostHourDigits)
                value = value * 10 + (m_text[m_at].unicode() - u'0');
            ++m_at;
        }
        count = m_at - start;
        if (count == 0) return std::nullopt;
        return value;
    }

    QStringView m_text;
    qsizetype m_at;
};

struct Timing {
    MediaTime start = 0;
    MediaTime end = 0;
};

// "Collect WebVTT cue timings and settings"; the settings are not needed.
std::optional<Timing> TimingLine(QStringView line) {
    TimestampReader reader(line, 0);
    reader.SkipSpaces();
    const std::optional<MediaTime> start = reader.Read();
    if (!start) return std::nullopt;
    reader.SkipSpaces();
    if (!reader.Skip(u"-->")) return std::nullopt;
    reader.SkipSpaces();
    const std::optional<MediaTime> end = reader.Read();
    if (!end) return std::nullopt;
    return Timing{*start, *end};
}

// The whole of `text` as a timestamp, as a timestamp tag holds it.
std::optional<MediaTime> WholeTimestamp(QStringView text) {
    TimestampReader reader(text, 0);
    const std::optional<MediaTime> time = reader.Read();
    if (!time || reader.At() != text.size()) return std::nullopt;
    return time;
}

QString Preprocessed(QStringView text) {
    if (text.startsWith(QChar(0xFEFF))) text = text.sliced(1);
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r') {
            out += u'\n';
            if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        } else {
            out += c.isNull() ? QChar(QChar::ReplacementCharacter) : c;
        }
    }
    return out;
}

struct Block {
    std::optional<WebVttCue> cue;
    bool invalidTiming = false;
};

class WebVttParser {
  public:
    explicit WebVttParser(QString input) : m_input(std::move(input)) {}

    std::optional<WebVttFile> Parse() {
        const QStringView input = m_input;
        const bool signature = input.startsWith(u"WEBVTT") &&
                               (input.size() == 6 || QStringView(u" \t\n").contains(input[6]));
        if (!signature) return std::nullopt;
        WebVttFile file;
        Line(); // the rest of the signature line
        if (AtEnd()) return file;
        ++m_at; // its line feed
        if (!AtEnd() && input[m_at] != u'\n') {
            CollectBlock(true);
        } else if (!AtEnd()) {
            ++m_at;
        }
        SkipLineFeeds();
        while (!AtEnd()) {
            Block block = CollectBlock(false);
            if (block.cue) file.cues.append(std::move(*block.cue));
            if (block.invalidTiming) ++file.invalidTimings;
            SkipLineFeeds();
        }
        return file;
    }

  private:
    bool AtEnd() const { return m_at >= m_input.size(); }
    QStringView Line() {
        const qsizetype end = m_input.indexOf(u'\n', m_at);
        const qsizetype stop = end < 0 ? m_input.size() : end;
        const QStringView line = QStringView(m_input).sliced(m_at, stop - m_at);
        m_at = stop;
        return line;
    }
    void SkipLineFeeds() {
        while (!AtEnd() && m_input[m_at] == u'\n')
            ++m_at;
    }

    // "Collect a WebVTT block"; only cues matter here.
    Block CollectBlock(bool inHeader) {
        Block block;
        int lineCount = 0;
        qsizetype previous = m_at;
        bool seenArrow = false;
        std::optional<Timing> timing;
        qsizetype textStart = -1, textEnd = -1;
        for (;;) {
            const qsizetype lineStart = m_at;
            const QStringView line = Line();
            ++lineCount;
            const bool seenEnd = AtEnd();
            if (!seenEnd) ++m_at;
            if (line.contains(u"-->")) {
                if (inHeader || !(lineCount == 1 || (lineCount == 2 && !seenArrow))) {
                    m_at = previous;
                    break;
                }
                seenArrow = true;
                previous = m_at;
                timing = TimingLine(line);
                block.invalidTiming = !timing;
                textStart = textEnd = -1;
            } else if (line.isEmpty()) {
                break;
            } else {
                if (textStart < 0) textStart = lineStart;
                textEnd = lineStart + line.size();
                previous = m_at;
            }
            if (seenEnd) break;
        }
        if (timing) {
            const QStringView text =
                textStart < 0 ? QStringView()
                              : QStringView(m_input).sliced(textStart, textEnd - textStart);
            block.cue = WebVttCue{timing->start, timing->end, ParseWebVttCueText(text)};
        }
        return block;
    }

    QString m_input;
    qsizetype m_at = 0;
};

// The elements of cue text that matter to its text: ruby and its reading;
// the others only so that their end tags are matched.
enum class Element { Class, Italic, Bold, Underline, Ruby, RubyText, Voice, Language };

std::optional<Element> ElementNamed(QStringView name) {
    static const struct {
        QStringView name;
        Element element;
    } elements[] = {{u"c", Element::Class},   {u"i", Element::Italic},
                    {u"b", Element::Bold},    {u"u", Element::Underline},
                    {u"ruby", Element::Ruby}, {u"rt", Element::RubyText},
                    {u"v", Element::Voice},   {u"lang", Element::Language}};
    for (const auto& [known, element] : elements)
        if (name == known) return element;
    return std::nullopt;
}

// Builds the lines of a cue as the tokenizer gives its text and timestamps.
class CueTextBuilder {
  public:
    CueTextBuilder() { m_lines.append(CueTextLine{CueTextPiece{}}); }

    void StartTag(QStringView name) {
        const std::optional<Element> element = ElementNamed(name);
        if (!element) return;
        // A reading outside a ruby is no element: its text stays.
        if (*element == Element::RubyText && Current() != Element::Ruby) return;
        m_open.append(*element);
    }
    void EndTag(QStringView name) {
        const std::optional<Element> element = ElementNamed(name);
        if (!element || m_open.isEmpty()) return;
        if (*element == Current()) {
            m_open.removeLast();
        } else if (*element == Element::Ruby && Current() == Element::RubyText) {
            m_open.removeLast();
            m_open.removeLast();
        }
    }
    void Timestamp(MediaTime time) { m_lines.last().append(CueTextPiece{time, {}}); }
    void Text(QStringView text) {
        if (m_open.contains(Element::RubyText)) return;
        for (;;) {
            const qsizetype lineFeed = text.indexOf(u'\n');
            m_lines.last().last().text += text.first(lineFeed < 0 ? text.size() : lineFeed);
            if (lineFeed < 0) return;
            m_lines.append(CueTextLine{CueTextPiece{}});
            text = text.sliced(lineFeed + 1);
        }
    }
    QList<CueTextLine> Take() { return std::move(m_lines); }

  private:
    std::optional<Element> Current() const {
        if (m_open.isEmpty()) return std::nullopt;
        return m_open.last();
    }

    QList<Element> m_open;
    QList<CueTextLine> m_lines;
};

} // namespace

std::optional<WebVttFile> ParseWebVtt(QStringView text) {
    return WebVttParser(Preprocessed(text)).Parse();
}

QList<CueTextLine> ParseWebVttCueText(QStringView text) {
    CueTextBuilder builder;
    qsizetype at = 0;
    while (at < text.size()) {
        const QChar c = text[at];
        if (c == u'&') {
            if (const std::optional<CharacterReference> reference =
                    ReadCharacterReference(text.sliced(at))) {
                builder.Text(reference->text);
                at += reference->length;
            } else {
                builder.Text(u"&");
                ++at;
            }
            continue;
        }
        if (c != u'<') {
            qsizetype end = at;
            while (end < text.size() && text[end] != u'&' && text[end] != u'<')
                ++end;
            builder.Text(text.sliced(at, end - at));
            at = end;
            continue;
        }
        // A tag runs to its ">" or to the end of the text, across lines.
        const qsizetype close = text.indexOf(u'>', at + 1);
        const qsizetype end = close < 0 ? text.size() : close;
        const QStringView tag = text.sliced(at + 1, end - at - 1);
        at = close < 0 ? text.size() : close + 1;
        if (tag.startsWith(u'/')) {
            builder.EndTag(tag.sliced(1));
        } else if (!tag.isEmpty() && IsAsciiDigit(tag[0])) {
            if (const std::optional<MediaTime> time = WholeTimestamp(tag)) builder.Timestamp(*time);
        } else {
            qsizetype nameEnd = 0;
            while (nameEnd < tag.size() && !IsWebVttSpace(tag[nameEnd]) && tag[nameEnd] != u'.')
                ++nameEnd;
            builder.StartTag(tag.first(nameEnd));
        }
    }
    return builder.Take();
}

QString CueLineText(const CueTextLine& line) {
    QString text;
    for (const CueTextPiece& piece : line)
        text += piece.text;
    return PlainLineText(text);
}

QString CueText(const QList<CueTextLine>& lines) {
    QString text;
    for (const CueTextLine& line : lines)
        AppendSentenceText(text, CueLineText(line));
    return text;
}
