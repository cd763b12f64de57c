/*
 * Maps positions in a sentence to word indexes and word indexes to excerpts of the medium. The
 * index functions split the text with SentenceWords, so an index fits a WordTimes list only when
 * that list was made from the same sentence.
 */
#include "words/word_replay.h"

#include "words/sentence_words.h"

#include <memory>

std::optional<qsizetype> NextWordIndex(const QString& answer, const QString& typed) {
    const QList<SentenceWord> words = SentenceWords(answer);
    for (qsizetype i = 0; i < words.size(); ++i) {
        // Only the length of typed counts. For "Good morning", 4 characters finish "Good" and give
        // index 1, as do 7; 12 give nothing.
        if (words[i].offset + words[i].text.size() > typed.size()) return i;
    }
    return std::nullopt;
}

std::optional<qsizetype> WordIndexAt(const QString& answer, qsizetype place) {
    const QList<SentenceWord> words = SentenceWords(answer);
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (words[i].offset <= place && place < words[i].offset + words[i].text.size()) return i;
    }
    return std::nullopt;
}

std::optional<qsizetype> WordIndexOf(const QString& sentence, const QString& word,
                                     qsizetype place) {
    const QList<SentenceWord> words = SentenceWords(sentence);
    std::optional<qsizetype> first;
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (words[i].text.compare(word, Qt::CaseInsensitive) != 0) continue;
        if (words[i].offset <= place && place < words[i].offset + words[i].text.size()) return i;
        if (!first) first = i;
    }
    return first;
}

// The index must lie within words. A word from 12400000 to 14100000 gives 12300000 to 14200000;
// the start stops at 0, the end is not limited.
Excerpt WordAlone(const WordTimes& words, qsizetype index) {
    return {std::max<MediaTime>(words[index].start - WordReplay::kMargin, 0),
            words[index].end + WordReplay::kMargin};
}

WordReplay::Clock WordReplay::SteadyClock() {
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    return [timer] { return timer->elapsed(); };
}

WordReplay::WordReplay(Clock clock) : m_clock(std::move(clock)) {}

Excerpt WordReplay::Next(const WordTimes& words, qsizetype index, const QString& sentence) {
    const qint64 now = m_clock();
    // The time is renewed at each request, so requests at 0, 800 and 1600 ms give the word alone,
    // then twice in context. A gap of exactly 1000 ms counts as new.
    const bool again = m_lastMs && now - *m_lastMs < kAgainWithinMs && m_lastIndex == index &&
                       m_lastSentence == sentence;
    m_lastMs = now;
    m_lastIndex = index;
    m_lastSentence = sentence;
    if (!again) return WordAlone(words, index);
    // The first and last words have one neighbour only, so the excerpt begins or ends with the
    // word itself.
    const qsizetype first = std::max<qsizetype>(index - 1, 0);
    const qsizetype last = std::min(index + 1, words.size() - 1);
    return {std::max<MediaTime>(words[first].start - kMargin, 0), words[last].end + kMargin};
}
