#pragma once
// What "次の単語を聞く" plays: the word the learner has to type next, alone,
// from 10 ms before its start to 10 ms after its end; asked for again within
// a second, the same word in context, from the word before it to the word
// after it. Times are the medium's: the speed in force stretches them as it
// does every range.

#include "words/word_times.h"

#include <QElapsedTimer>

#include <functional>
#include <optional>

struct Excerpt {
    MediaTime start = 0;
    MediaTime end = 0;

    friend bool operator==(const Excerpt&, const Excerpt&) = default;
};

// The index in SentenceWords(answer) of the word that `typed` (a beginning of
// `answer`, as test mode keeps it: fill regions and their marks filled in)
// has not finished; nothing when every word is typed.
std::optional<qsizetype> NextWordIndex(const QString& answer, const QString& typed);

// The index in SentenceWords(answer) of the word that the character at
// `place` of the answer (or of what test mode typed of it) stands in.
std::optional<qsizetype> WordIndexAt(const QString& answer, qsizetype place);

// The index in SentenceWords(sentence) of `word` (in any case): the one
// around `place` of the sentence when it is there, else the first.
std::optional<qsizetype> WordIndexOf(const QString& sentence, const QString& word, qsizetype place);

// The word at `index` alone, with kMargin on either side.
Excerpt WordAlone(const WordTimes& words, qsizetype index);

class WordReplay {
  public:
    static constexpr MediaTime kMargin = kMediaTimePerSecond / 100;
    static constexpr qint64 kAgainWithinMs = 1000;

    // Milliseconds on a steady clock.
    using Clock = std::function<qint64()>;
    explicit WordReplay(Clock clock = SteadyClock());

    // The excerpt for the word at `index` of `words` (which `sentence`
    // identifies): in context when it is the word asked for last, less than a
    // second ago.
    Excerpt Next(const WordTimes& words, qsizetype index, const QString& sentence);

  private:
    static Clock SteadyClock();

    Clock m_clock;
    std::optional<qint64> m_lastMs;
    QString m_lastSentence;
    qsizetype m_lastIndex = -1;
};
