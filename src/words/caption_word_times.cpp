/*
 * Turns timed caption words into single words with times, then looks a sentence up among them by
 * its text. Both sides are split by SentenceWords, so the comparison can go word by word.
 */
#include "words/caption_word_times.h"

#include "words/sentence_words.h"

#include <algorithm>

WordTimes WordsOfCaptions(const QList<TimedWord>& captionWords) {
    WordTimes words;
    for (const TimedWord& captionWord : captionWords) {
        for (WordTime share :
             SpreadByLetters(SentenceWords(captionWord.text), captionWord.start, captionWord.end)) {
            share.approximate = false; // heard, as the captions' maker timed it
            words.append(share);
        }
    }
    return words;
}

std::optional<WordTimes> CaptionWordTimes(const WordTimes& captionWords,
                                          const SentenceToAlign& sentence) {
    const QList<SentenceWord> wanted = SentenceWords(sentence.text);
    // An empty run would match anywhere, so a sentence without words gets no times.
    if (wanted.isEmpty()) return std::nullopt;
    // The binary search relies on captionWords being ordered by start.
    const auto from = std::lower_bound(
        captionWords.begin(), captionWords.end(), sentence.start,
        [](const WordTime& heard, MediaTime start) { return heard.start < start; });
    for (auto first = from; first != captionWords.end() && first->start < sentence.end; ++first) {
        // Too few words are left for a full run, and later starts leave fewer still.
        if (captionWords.end() - first < wanted.size()) break;
        const bool same =
            std::equal(wanted.begin(), wanted.end(), first,
                       [](const SentenceWord& word, const WordTime& heard) {
                           return word.text.compare(heard.word, Qt::CaseInsensitive) == 0;
                       });
        if (!same) continue;
        // Only the run's first word must start within the sentence; later ones may pass its end.
        // The times stay the captions', the spelling becomes the sentence's.
        WordTimes times(first, first + wanted.size());
        for (qsizetype i = 0; i < wanted.size(); ++i)
            times[i].word = wanted[i].text;
        return times;
    }
    return std::nullopt;
}
