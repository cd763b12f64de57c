/*
 * Picks a word of the current sentence and plays its excerpt through the range controller. Every
 * request starts from Current, which pairs the sentence with its known word times; the index is
 * then worked out from the sentence's text and checked against those times before anything plays.
 * PlayNext alone goes through m_replay, whose memory of the last request decides between the word
 * alone and in context.
 */
#include "words/word_player.h"

#include "answers/dictation_session.h"
#include "playback/range_controller.h"
#include "ranges/range_list.h"
#include "words/word_times_pass.h"

WordPlayer::WordPlayer(const WordTimesPass& times, const RangeList& ranges,
                       const DictationSession& dictation, RangeController& controller,
                       std::function<void()> heard)
    : m_times(times), m_ranges(ranges), m_dictation(dictation), m_controller(controller),
      m_heard(std::move(heard)) {}

std::optional<WordPlayer::SentenceTimes> WordPlayer::Current() const {
    const std::optional<NamedRange> range = m_ranges.CurrentNamedRange();
    if (!range || range->sentence.isEmpty()) return std::nullopt;
    std::optional<WordTimes> words = m_times.TimesOf(*range);
    if (!words || words->isEmpty()) return std::nullopt;
    return SentenceTimes{range->sentence, std::move(*words)};
}

// The typed text belongs to the dictation's answer, so its length says nothing about another
// sentence; the two must match first. The bound check covers stored times with fewer words than
// the text.
std::optional<qsizetype> WordPlayer::NextIndex(const SentenceTimes& current) const {
    if (!m_dictation.IsTestMode() || m_dictation.SentenceAnswer() != current.sentence)
        return std::nullopt;
    const std::optional<qsizetype> index = NextWordIndex(current.sentence, m_dictation.Typed());
    if (!index || *index >= current.words.size()) return std::nullopt;
    return index;
}

bool WordPlayer::CanPlayNext() const {
    const std::optional<SentenceTimes> current = Current();
    return current && NextIndex(*current);
}

// Checks everything again rather than relying on CanPlayNext. m_heard is called only when a word
// was played, and must not be empty, since calling an empty std::function throws.
void WordPlayer::PlayNext() {
    const std::optional<SentenceTimes> current = Current();
    const std::optional<qsizetype> index = current ? NextIndex(*current) : std::nullopt;
    if (!index) return;
    const Excerpt excerpt = m_replay.Next(current->words, *index, current->sentence);
    m_controller.PlayExcerpt(excerpt.start, excerpt.end);
    m_heard();
}

bool WordPlayer::PlayShownWord(qsizetype place) {
    const std::optional<SentenceTimes> current = Current();
    // Until the answer is typed to its end this returns false, so pointing at a word gives no
    // help.
    if (!current || !m_dictation.AnswerTypedToItsEnd() ||
        m_dictation.SentenceAnswer() != current->sentence)
        return false;
    return Play(current->words, WordIndexAt(current->sentence, place));
}

bool WordPlayer::PlayWordOfCurrent(const QString& word, qsizetype place) {
    const std::optional<SentenceTimes> current = Current();
    return current && Play(current->words, WordIndexOf(current->sentence, word, place));
}

bool WordPlayer::Play(const WordTimes& words, std::optional<qsizetype> index) {
    if (!index || *index >= words.size()) return false;
    const Excerpt excerpt = WordAlone(words, *index);
    m_controller.PlayExcerpt(excerpt.start, excerpt.end);
    return true;
}
