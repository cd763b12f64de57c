/*
 * Turns captions that scroll from cue to cue into a stream of timed words, and such a stream into
 * sentence cues. RollingCaptionWords gathers the words of each line that is not a repeat, sorts
 * them by start and then trims their ends. SentencesOfWords relies on that order, since it
 * measures pauses from one start to the next.
 */
#include "sentences/caption_words.h"

#include "sentences/sentence_text.h"

#include <algorithm>

namespace {

bool HasTimestamps(const CueTextLine& line) {
    return std::any_of(line.begin(), line.end(),
                       [](const CueTextPiece& piece) { return piece.time.has_value(); });
}

bool StartsWithSpace(const QString& text) {
    return !text.isEmpty() && text[0].isSpace();
}

void AppendWords(const CueTextLine& line, const WebVttCue& cue, QList<TimedWord>& words) {
    // Carries the time along the line: a piece without one takes that of the piece before. In a
    // cue from 10 to 12, the times 9, 11 and 10.5 become 10, 11 and 11.
    MediaTime latest = cue.start;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const CueTextPiece& piece = line[i];
        const QString text = PlainLineText(piece.text);
        // A time outside its cue, or before the word ahead of it, is a slip.
        latest = std::clamp(piece.time.value_or(latest), latest, std::max(latest, cue.end));
        // Skipped only after `latest` has moved, so an empty piece still passes its time on to the
        // next.
        if (text.isEmpty()) continue;
        // Judged on the raw pieces, because PlainLineText has already stripped the spaces at the
        // edges of `text`.
        const bool attached = i > 0 && !StartsWithSpace(piece.text) &&
                              !line[i - 1].text.isEmpty() && !line[i - 1].text.back().isSpace();
        words.append({latest, cue.end, text, attached});
    }
}

QString TextOfWords(const QList<TimedWord>& words, qsizetype first, qsizetype last) {
    QString text;
    for (qsizetype i = first; i <= last; ++i) {
        if (words[i].attached && i > first)
            text += words[i].text;
        else
            AppendSentenceText(text, words[i].text);
    }
    return text;
}

} // namespace

std::optional<QList<TimedWord>> RollingCaptionWords(const QList<WebVttCue>& cues) {
    QList<TimedWord> words;
    QStringList shownBefore; // the lines of the last cue that showed any
    bool timed = false;
    bool repeated = false;
    for (const WebVttCue& cue : cues) {
        QStringList shown;
        for (const CueTextLine& line : cue.lines) {
            const QString text = CueLineText(line);
            if (text.isEmpty()) continue;
            // Repeated lines are noted too, so a line that stays up for a third cue is still
            // recognised there.
            shown.append(text);
            const bool hasTimes = HasTimestamps(line);
            timed = timed || hasTimes;
            if (!hasTimes && shownBefore.contains(text)) {
                repeated = true;
                continue;
            }
            AppendWords(line, cue, words);
        }
        if (!shown.isEmpty()) shownBefore = std::move(shown);
    }
    if (!timed || !repeated) return std::nullopt;
    // Stable, so that words with the same start keep their reading order.
    std::stable_sort(words.begin(), words.end(),
                     [](const TimedWord& a, const TimedWord& b) { return a.start < b.start; });
    for (qsizetype i = 0; i + 1 < words.size(); ++i)
        words[i].end = std::min(words[i].end, words[i + 1].start);
    // A cue that ends before it starts would otherwise leave words with a negative length.
    for (TimedWord& word : words)
        word.end = std::max(word.end, word.start);
    return words;
}

QList<SubtitleCue> SentencesOfWords(const QList<TimedWord>& words, MediaTime longest) {
    // One word that ends a sentence, anywhere in the stream, turns off cutting at pauses for all
    // of it.
    const bool punctuated = std::any_of(
        words.begin(), words.end(), [](const TimedWord& word) { return EndsSentence(word.text); });
    const auto gapAfter = [&words](qsizetype i) { return words[i + 1].start - words[i].start; };
    QList<SubtitleCue> sentences;
    qsizetype first = 0;
    while (first < words.size()) {
        qsizetype last = first;
        while (last + 1 < words.size() &&
               !(punctuated ? EndsSentence(words[last].text) : gapAfter(last) >= kWordPause))
            ++last;
        if (words[last].end - words[first].start > longest) {
            // The longest gap among the words that start within `longest`.
            qsizetype cut = first;
            // With `longest` 6 and words starting at 0, 1, 4, 5 and 7, the gaps in reach are 1, 3
            // and 1, so the cut falls after the word at 1. Of equal gaps the earliest wins.
            for (qsizetype i = first;
                 i < last && words[i + 1].start - words[first].start <= longest; ++i) {
                if (gapAfter(i) > gapAfter(cut)) cut = i;
            }
            // At least the first word is taken, so the outer loop moves on; the rest is measured
            // again as a new sentence.
            last = cut;
        }
        sentences.append({words[first].start, words[last].end, TextOfWords(words, first, last)});
        first = last + 1;
    }
    return sentences;
}
