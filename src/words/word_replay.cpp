#include "words/word_replay.h"

#include "words/sentence_words.h"

#include <memory>

std::optional<qsizetype> NextWordIndex(const QString& answer, const QString& typed) {
    // Where the typed text ends in the answer: "@" marks are never typed.
    qsizetype place = 0;
    for (qsizetype matched = 0; place < answer.size() && matched < typed.size(); ++place) {
        if (answer[place] != u'@') ++matched;
    }
    const QList<SentenceWord> words = SentenceWords(answer);
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (words[i].offset + words[i].text.size() > place) return i;
    }
    return std::nullopt;
}

WordReplay::Clock WordReplay::SteadyClock() {
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    return [timer] { return timer->elapsed(); };
}

WordReplay::WordReplay(Clock clock) : m_clock(std::move(clock)) {}

Excerpt WordReplay::Next(const WordTimes& words, qsizetype index, const QString& sentence) {
    const qint64 now = m_clock();
    const bool again = m_lastMs && now - *m_lastMs < kAgainWithinMs && m_lastIndex == index &&
                       m_lastSentence == sentence;
    m_lastMs = now;
    m_lastIndex = index;
    m_lastSentence = sentence;
    const qsizetype first = again ? std::max<qsizetype>(index - 1, 0) : index;
    const qsizetype last = again ? std::min(index + 1, words.size() - 1) : index;
    return {std::max<MediaTime>(words[first].start - kMargin, 0), words[last].end + kMargin};
}
