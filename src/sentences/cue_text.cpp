// A cue's text as the learner types it: the markup of SRT and WebVTT
// (<i>, <c.x>, <v Name>, <00:01.000>), ASS overrides ({\an8}) and a ruby's
// reading (<rt>, <rp>) dropped, entities unescaped, whitespace collapsed.
//
// Lines join with one space, except where Japanese or Chinese meets
// something that is not a letter or digit of a script written with spaces:
// "Hello" + "world" is "Hello world", "こんにちは" + "世界" is "こんにちは世界",
// "ですね" + "（笑）" is "ですね（笑）", "I said" + "「はい」" is "I said 「はい」".

#include "sentences/subtitle_reader.h"

#include "sentences/sentence_text.h"

#include <algorithm>
#include <optional>

namespace {

// Scripts written without spaces between words, with their punctuation and
// full-width forms.
bool IsUnspaced(char32_t c) {
    if ((c >= 0x3000 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF) ||
        (c >= 0xFF00 && c <= 0xFFEF))
        return true;
    const QChar::Script script = QChar::script(c);
    return script == QChar::Script_Han || script == QChar::Script_Hiragana ||
           script == QChar::Script_Katakana || script == QChar::Script_Bopomofo;
}

bool IsSpacedLetterOrDigit(char32_t c) {
    return QChar::isLetterOrNumber(c) && !IsUnspaced(c);
}

char32_t FirstCodePoint(QStringView text) {
    if (text.size() >= 2 && text[0].isHighSurrogate() && text[1].isLowSurrogate())
        return QChar::surrogateToUcs4(text[0], text[1]);
    return text[0].unicode();
}

char32_t LastCodePoint(QStringView text) {
    const qsizetype n = text.size();
    if (n >= 2 && text[n - 2].isHighSurrogate() && text[n - 1].isLowSurrogate())
        return QChar::surrogateToUcs4(text[n - 2], text[n - 1]);
    return text[n - 1].unicode();
}

// The character of an entity ("amp", "#38", "#x26"), or nothing for one we do not know.
std::optional<char32_t> EntityValue(QStringView name) {
    static const struct {
        QStringView name;
        char32_t value;
    } named[] = {{u"amp", u'&'},  {u"lt", u'<'},    {u"gt", u'>'},
                 {u"quot", u'"'}, {u"apos", u'\''}, {u"nbsp", 0xA0}};
    for (const auto& entity : named)
        if (name == entity.name) return entity.value;
    if (!name.startsWith(u'#')) return std::nullopt;
    const bool hex = name.size() > 1 && (name[1] == u'x' || name[1] == u'X');
    const QStringView digits = name.sliced(hex ? 2 : 1);
    bool ok = false;
    const uint value = digits.toUInt(&ok, hex ? 16 : 10);
    // toUInt takes signs and spaces; an entity holds digits only.
    const bool onlyDigits = std::all_of(digits.begin(), digits.end(), [hex](QChar c) {
        return c.isDigit() || (hex && QStringView(u"abcdefABCDEF").contains(c));
    });
    if (!ok || !onlyDigits || value == 0 || value > 0x10FFFF || QChar::isSurrogate(value))
        return std::nullopt;
    return value;
}

// Builds one line's text: a run of whitespace becomes one space, none at
// either end, and other control characters are dropped.
class LineText {
  public:
    explicit LineText(qsizetype capacity) { m_text.reserve(capacity); }

    void Add(char32_t c) {
        if (QChar::isSpace(c)) {
            m_spaceWaiting = !m_text.isEmpty();
            return;
        }
        if (QChar::category(c) == QChar::Other_Control) return;
        if (m_spaceWaiting) m_text += u' ';
        m_spaceWaiting = false;
        if (QChar::requiresSurrogates(c)) {
            m_text += QChar(QChar::highSurrogate(c));
            m_text += QChar(QChar::lowSurrogate(c));
        } else {
            m_text += QChar(static_cast<char16_t>(c));
        }
    }
    QString Take() { return std::move(m_text); }

  private:
    QString m_text;
    bool m_spaceWaiting = false;
};

bool StartsTag(QStringView line, qsizetype at) {
    if (line[at] != u'<' || at + 1 >= line.size()) return false;
    const QChar next = line[at + 1];
    return next == u'/' || next.isDigit() || (next.unicode() < 0x80 && next.isLetter());
}

// Whether the tag (between its angle brackets) opens or closes a ruby's reading.
enum class ReadingTag { None, Opens, Closes };
ReadingTag ReadingTagOf(QStringView tag) {
    const bool closing = tag.startsWith(u'/');
    if (closing) tag = tag.sliced(1);
    qsizetype end = 0;
    while (end < tag.size() && tag[end].isLetter())
        ++end;
    const QStringView name = tag.first(end);
    const bool reading = name.compare(u"rt", Qt::CaseInsensitive) == 0 ||
                         name.compare(u"rp", Qt::CaseInsensitive) == 0;
    if (reading) return closing ? ReadingTag::Closes : ReadingTag::Opens;
    if (closing && name.compare(u"ruby", Qt::CaseInsensitive) == 0) return ReadingTag::Closes;
    return ReadingTag::None;
}

QString CleanLine(QStringView line) {
    LineText text(line.size());
    bool inReading = false; // inside <rt> or <rp>: the reading, not the text
    // No markup starts after the last closing mark: a long line of "<" or "{\"
    // is not searched again for each.
    const qsizetype lastAngle = line.lastIndexOf(u'>');
    const qsizetype lastBrace = line.lastIndexOf(u'}');
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (i < lastAngle && StartsTag(line, i)) {
            const qsizetype close = line.indexOf(u'>', i + 1);
            if (close >= 0) {
                const ReadingTag tag = ReadingTagOf(line.sliced(i + 1, close - i - 1));
                if (tag != ReadingTag::None) inReading = tag == ReadingTag::Opens;
                i = close;
                continue;
            }
        }
        if (i < lastBrace && c == u'{' && line[i + 1] == u'\\') {
            const qsizetype close = line.indexOf(u'}', i + 2);
            if (close >= 0) {
                i = close;
                continue;
            }
        }
        if (inReading) continue;
        if (c == u'&') {
            constexpr qsizetype kLongestEntity = 10;
            const QStringView window =
                line.sliced(i + 1).first(std::min<qsizetype>(kLongestEntity, line.size() - i - 1));
            const qsizetype end = window.indexOf(u';');
            if (end > 0) {
                if (const std::optional<char32_t> value = EntityValue(window.first(end))) {
                    text.Add(*value);
                    i += end + 1;
                    continue;
                }
            }
        }
        if (c.isSurrogate()) {
            // Half a character is not text.
            const bool pair =
                c.isHighSurrogate() && i + 1 < line.size() && line[i + 1].isLowSurrogate();
            text.Add(pair ? QChar::surrogateToUcs4(c, line[i + 1])
                          : char32_t{QChar::ReplacementCharacter});
            i += pair ? 1 : 0;
            continue;
        }
        text.Add(c.unicode());
    }
    return text.Take();
}

} // namespace

void AppendSentenceText(QString& text, QStringView more) {
    if (more.isEmpty()) return;
    if (!text.isEmpty()) {
        const char32_t before = LastCodePoint(text);
        const char32_t after = FirstCodePoint(more);
        const bool direct = (IsUnspaced(before) || IsUnspaced(after)) &&
                            !IsSpacedLetterOrDigit(before) && !IsSpacedLetterOrDigit(after);
        if (!direct) text += u' ';
    }
    text += more;
}

QString JoinSentenceText(const QString& first, const QString& second) {
    QString joined = first;
    AppendSentenceText(joined, second);
    return joined;
}

QString CleanCueText(const QStringList& lines) {
    QString joined;
    for (const QString& line : lines)
        AppendSentenceText(joined, CleanLine(line));
    return joined;
}
