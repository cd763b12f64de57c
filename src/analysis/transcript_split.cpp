/*
 * Gathers lines into paragraphs, or takes them one by one, and scans each paragraph once from left
 * to right. AppendSentencesOf finds a run of end marks with the closing marks behind it, and
 * EndsSentence decides whether a sentence stops there. A refused run stays inside the sentence
 * being gathered. Pieces are trimmed and empty ones dropped, so the result holds no empty string.
 */
#include "analysis/transcript_split.h"

#include "sentences/sentence_text.h"

#include <algorithm>
#include <iterator>

namespace {

enum class AbbreviationEnd {
    Never,         // a title or a lead-in: more of the sentence always follows
    BeforeCapital, // often closes a sentence: ends one before a capital
};

struct Abbreviation {
    QStringView text; // lower case, with its last "."
    AbbreviationEnd end;
};

// Matched without regard to case against a word made of letters and full stops, so an entry with a
// digit or a space would never be found.
constexpr Abbreviation kAbbreviations[] = {
    {u"mr.", AbbreviationEnd::Never},          {u"mrs.", AbbreviationEnd::Never},
    {u"ms.", AbbreviationEnd::Never},          {u"dr.", AbbreviationEnd::Never},
    {u"prof.", AbbreviationEnd::Never},        {u"st.", AbbreviationEnd::Never},
    {u"mt.", AbbreviationEnd::Never},          {u"rev.", AbbreviationEnd::Never},
    {u"capt.", AbbreviationEnd::Never},        {u"sgt.", AbbreviationEnd::Never},
    {u"lt.", AbbreviationEnd::Never},          {u"gov.", AbbreviationEnd::Never},
    {u"e.g.", AbbreviationEnd::Never},         {u"i.e.", AbbreviationEnd::Never},
    {u"cf.", AbbreviationEnd::Never},          {u"vs.", AbbreviationEnd::Never},
    {u"approx.", AbbreviationEnd::Never},      {u"a.m.", AbbreviationEnd::BeforeCapital},
    {u"p.m.", AbbreviationEnd::BeforeCapital}, {u"etc.", AbbreviationEnd::BeforeCapital},
    {u"inc.", AbbreviationEnd::BeforeCapital}, {u"ltd.", AbbreviationEnd::BeforeCapital},
    {u"co.", AbbreviationEnd::BeforeCapital},  {u"corp.", AbbreviationEnd::BeforeCapital},
    {u"jr.", AbbreviationEnd::BeforeCapital},  {u"sr.", AbbreviationEnd::BeforeCapital},
    {u"u.s.", AbbreviationEnd::BeforeCapital}, {u"u.k.", AbbreviationEnd::BeforeCapital},
};

bool IsFullWidthEnd(QChar c) {
    return QStringView(u"。！？").contains(c);
}

bool IsSentenceEnd(QChar c) {
    return IsFullWidthEnd(c) || QStringView(u".!?").contains(c);
}

// The straight quotes belong to both this set and the opening one, as the character alone does not
// tell; the place decides which set is asked.
bool IsClosing(QChar c) {
    return QStringView(u"\"'”’»」』)）]］").contains(c);
}

bool IsOpening(QChar c) {
    return QStringView(u"\"'“‘«「『(（[［").contains(c);
}

// The abbreviation that ends with the "." at `point`, if the word before it is one.
const Abbreviation* AbbreviationAt(QStringView text, qsizetype point) {
    // Inner full stops are walked over too, so from the last stop of "a.m." the walk reaches back
    // to the "a" and the whole is compared.
    qsizetype from = point;
    while (from > 0 && (text[from - 1].isLetter() || text[from - 1] == u'.'))
        --from;
    // No word before the stop, or a digit touching it, means no abbreviation: in "b2co." the walk
    // halts at the 2.
    if (from == point || (from > 0 && text[from - 1].isLetterOrNumber())) return nullptr;
    const QStringView word = text.sliced(from, point + 1 - from);
    const auto found =
        std::find_if(std::begin(kAbbreviations), std::end(kAbbreviations),
                     [word](const Abbreviation& abbreviation) {
                         return word.compare(abbreviation.text, Qt::CaseInsensitive) == 0;
                     });
    return found == std::end(kAbbreviations) ? nullptr : found;
}

// Steps over spaces and opening marks, so after "p.m." in `p.m. "Please` the P is judged. A digit
// or the text's end gives false.
bool NextWordIsCapitalised(QStringView text, qsizetype from) {
    while (from < text.size() && (text[from].isSpace() || IsOpening(text[from])))
        ++from;
    return from < text.size() && text[from].isUpper();
}

// Whether the marks [markStart, markEnd), with closing marks up to `after`, end a sentence.
bool EndsSentence(QStringView text, qsizetype markStart, qsizetype markEnd, qsizetype after) {
    const QStringView marks = text.sliced(markStart, markEnd - markStart);
    // Asked first, because a full-width mark needs no space after it; one in a mixed run is
    // enough.
    if (std::any_of(marks.begin(), marks.end(), IsFullWidthEnd)) return true;
    // Also keeps the index in the next line within the text.
    if (after == text.size()) return true;
    if (!text[after].isSpace()) return false;
    // Past this line the run is a single ".", so markStart is the very stop that AbbreviationAt
    // expects.
    if (marks != QStringView(u".")) return true;
    const Abbreviation* abbreviation = AbbreviationAt(text, markStart);
    if (!abbreviation) return true;
    return abbreviation->end == AbbreviationEnd::BeforeCapital &&
           NextWordIsCapitalised(text, after);
}

void AppendTrimmed(QStringList& sentences, QStringView text) {
    const QStringView trimmed = text.trimmed();
    if (!trimmed.isEmpty()) sentences.append(trimmed.toString());
}

void AppendSentencesOf(QStringList& sentences, QStringView paragraph) {
    qsizetype start = 0;
    qsizetype at = 0;
    while (at < paragraph.size()) {
        if (!IsSentenceEnd(paragraph[at])) {
            ++at;
            continue;
        }
        const qsizetype markStart = at;
        while (at < paragraph.size() && IsSentenceEnd(paragraph[at]))
            ++at;
        const qsizetype markEnd = at;
        while (at < paragraph.size() && IsClosing(paragraph[at]))
            ++at;
        if (EndsSentence(paragraph, markStart, markEnd, at)) {
            AppendTrimmed(sentences, paragraph.sliced(start, at - start));
            // Start moves only at an accepted end: "Mr. Smith left." is refused after "Mr." and
            // comes out whole at the last stop.
            start = at;
        }
    }
    // Text after the last end is a sentence even without a mark.
    AppendTrimmed(sentences, paragraph.sliced(start));
}

} // namespace

QStringList SplitTranscript(const QString& text, TranscriptBreaks breaks) {
    QStringList sentences;
    QString paragraph;
    for (const QStringView line : QStringView(text).split(u'\n')) {
        // Trimming also removes a "\r" before the line break, so a line with nothing else still
        // ends a paragraph.
        const QStringView trimmed = line.trimmed();
        if (breaks == TranscriptBreaks::Lines) {
            AppendTrimmed(sentences, trimmed);
        } else if (trimmed.isEmpty()) {
            AppendSentencesOf(sentences, paragraph);
            paragraph.clear();
        } else {
            AppendSentenceText(paragraph, trimmed);
        }
    }
    // The last paragraph may have no empty line after it. By lines, paragraph is still empty here
    // and adds nothing.
    AppendSentencesOf(sentences, paragraph);
    return sentences;
}
