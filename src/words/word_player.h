#pragma once
// Plays one word of a sentence of the open medium through the range
// controller, the range staying as it is (RangeController::PlayExcerpt):
//
//   the next word to type (Ctrl+J) ──────────── alone, then in context (word_replay.h)
//   a word of the sentence just finished ────── alone, pointed at in the input
//   a word of the current sentence by text ──── alone (a word the record says was missed)
//
// Only the first is help while typing: it is told to `heard`, for the record.

#include "words/word_replay.h"

#include <functional>

class DictationSession;
class RangeController;
class RangeList;
class WordTimesPass;

class WordPlayer {
  public:
    WordPlayer(const WordTimesPass& times, const RangeList& ranges,
               const DictationSession& dictation, RangeController& controller,
               std::function<void()> heard);

    // Test mode checks the current sentence, its words are known and one is
    // still to type.
    bool CanPlayNext() const;
    void PlayNext();
    // The word at `place` of the input while the current sentence is typed to
    // its end in test mode; false when there is none.
    bool PlayShownWord(qsizetype place);
    // `word` of the current range's sentence, the one around `place` of it when
    // there is one; false when the sentence has no such word or its words are
    // not known yet.
    bool PlayWordOfCurrent(const QString& word, qsizetype place);

  private:
    struct SentenceTimes {
        QString sentence;
        WordTimes words;
    };
    // The current named range's sentence and its words, when they are known.
    std::optional<SentenceTimes> Current() const;
    std::optional<qsizetype> NextIndex(const SentenceTimes& current) const;
    bool Play(const WordTimes& words, std::optional<qsizetype> index);

    const WordTimesPass& m_times;
    const RangeList& m_ranges;
    const DictationSession& m_dictation;
    RangeController& m_controller;
    std::function<void()> m_heard;
    WordReplay m_replay;
};
