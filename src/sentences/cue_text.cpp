// A cue's text as the learner types it: the markup of SRT and WebVTT
// (<i>, <c.x>, <v Name>, <00:01.000>), ASS overrides ({\an8}) and a ruby's
// reading (<rt>, <rp>) dropped, entities unescaped, whitespace collapsed.
//
// Lines join with one space, except where Japanese or Chinese meets
// something that is not a letter or digit of a script written with spaces:
// "Hello" + "world" is "Hello world", "こんにちは" + "世界" is "こんにちは世界",
// "ですね" + "（笑）" is "ですね（笑）", "I said" + "「はい」" is "I said 「はい」".

#include "sentences/subtitle_reader.h"

#include "sentences/character_references.h"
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

// Builds one line's text: a run of whitespace becomes one space, none at
// either end, and other control characters are dropped, as are format
// characters (direction marks, zero-width spaces and joiners), which no one
// types in an answer.
class LineText {
  public:
    explicit LineText(qsizetype capacity) { m_text.reserve(capacity); }

    void Add(char32_t c) {
        if (QChar::isSpace(c)) {
            m_spaceWaiting = !m_text.isEmpty();
            return;
        }
        const QChar::Category category = QChar::category(c);
        if (category == QChar::Other_Control || category == QChar::Other_Format) return;
        if (m_spaceWaiting) m_text += u' ';
        m_spaceWaiting = false;
        if (QChar::requiresSurrogates(c)) {
            m_text += QChar(QChar::highSurrogate(c));
            m_text += QChar(QChar::lowSurrogate(c));
        } else {
            m_text += QChar(static_cast<char16_t>(c));
        }
    }
    void Add(QStringView characters) {
        for (qsizetype i = 0; i < characters.size(); ++i)
            i = AddAt(characters, i);
    }
    // Adds the character at `at`, a surrogate pair whole and half of one as
    // U+FFFD; returns the index of its last code unit.
    qsizetype AddAt(QStringView line, qsizetype at) {
        const QChar c = line[at];
        if (!c.isSurrogate()) {
            Add(c.unicode());
            return at;
        }
        const bool pair =
            c.isHighSurrogate() && at + 1 < line.size() && line[at + 1].isLowSurrogate();
        Add(pair ? QChar::surrogateToUcs4(c, line[at + 1]) : char32_t{QChar::ReplacementCharacter});
        return pair ? at + 1 : at;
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

// What the tag (between its angle brackets) does to a ruby: <ruby> opens
// one, <rt> and <rp> open its reading (outside a ruby they are no reading).
enum class RubyTag { None, OpensRuby, ClosesRuby, OpensReading, ClosesReading };
RubyTag RubyTagOf(QStringView tag) {
    const bool closing = tag.startsWith(u'/');
    if (closing) tag = tag.sliced(1);
    qsizetype end = 0;
    while (end < tag.size() && tag[end].isLetter())
        ++end;
    const QStringView name = tag.first(end);
    if (name.compare(u"ruby", Qt::CaseInsensitive) == 0)
        return closing ? RubyTag::ClosesRuby : RubyTag::OpensRuby;
    const bool reading = name.compare(u"rt", Qt::CaseInsensitive) == 0 ||
                         name.compare(u"rp", Qt::CaseInsensitive) == 0;
    if (reading) return closing ? RubyTag::ClosesReading : RubyTag::OpensReading;
    return RubyTag::None;
}

QString CleanLine(QStringView line) {
    LineText text(line.size());
    bool inRuby = false;
    bool inReading = false; // inside <rt> or <rp> of a ruby: the reading, not the text
    // No markup starts after the last closing mark: a long line of "<" or "{\"
    // is not searched again for each.
    const qsizetype lastAngle = line.lastIndexOf(u'>');
    const qsizetype lastBrace = line.lastIndexOf(u'}');
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (i < lastAngle && StartsTag(line, i)) {
            const qsizetype close = line.indexOf(u'>', i + 1);
            if (close >= 0) {
                switch (RubyTagOf(line.sliced(i + 1, close - i - 1))) {
                case RubyTag::None:
                    break;
                case RubyTag::OpensRuby:
                    inRuby = true;
                    break;
                case RubyTag::ClosesRuby:
                    inRuby = inReading = false;
                    break;
                case RubyTag::OpensReading:
                    inReading = inRuby;
                    break;
                case RubyTag::ClosesReading:
                    inReading = false;
                    break;
                }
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
            if (const std::optional<CharacterReference> reference =
                    ReadCharacterReference(line.sliced(i))) {
                text.Add(reference->text);
                i += reference->length - 1;
                continue;
            }
        }
        i = text.AddAt(line, i);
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

QString PlainLineText(QStringView line) {
    LineText text(line.size());
    text.Add(line);
    return text.Take();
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
