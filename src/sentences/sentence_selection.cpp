/*
 * Gives the dictation the sentence of the selected range whenever the range list reports a change.
 * Follow remembers what it last passed on and calls the session only when the range or its
 * sentence differs, so that changes elsewhere in the list do not restart the typing.
 */
#include "sentences/sentence_selection.h"

#include "answers/dictation_session.h"

SentenceSelection::SentenceSelection(RangeList& ranges, DictationSession& session, QObject* parent)
    : QObject(parent), m_ranges(ranges), m_session(session) {
    connect(&m_ranges, &RangeList::Changed, this, &SentenceSelection::Follow);
}

// The dictation starts every medium without a sentence.
void SentenceSelection::OnMediaOpened() {
    // Forgotten first, so that Follow does not take an equal id and sentence in the new medium for
    // one already passed on.
    m_followedRange.reset();
    m_followedSentence.reset();
    Follow();
}

void SentenceSelection::OnMediaClosed() {
    m_followedRange.reset();
    m_followedSentence.reset();
}

std::optional<rangelist> SentenceSelection::SelectedRange() const {
    const std::optional<NamedRange> selected = m_ranges.CurrentNamedRange();
    if (!selected) return std::nullopt;
    return selected->range;
}

void SentenceSelection::TypeAgain() {
    // Goes to the session directly, because Follow would find nothing changed and return.
    if (m_followedSentence) m_session.SetSentenceAnswer(m_followedSentence);
}

QList<rangelist> SentenceSelection::Sentences() const {
    QList<rangelist> sentences;
    const QList<rangelist> rows = m_ranges.Rows();
    for (qsizetype row = 1; row < rows.size(); ++row) {
        if (rows[row].name != RangeList::NoneName() && !m_ranges.SentenceAt(row).isEmpty())
            sentences.append(rows[row]);
    }
    return sentences;
}

bool SentenceSelection::HasNextRange() const {
    const qsizetype row = m_ranges.CurrentRow();
    // With three rows, row 2 is the last: 3 < 3 fails.
    return row >= 0 && row + 1 < m_ranges.Rows().size();
}

void SentenceSelection::Follow() {
    const std::optional<NamedRange> selected = m_ranges.CurrentNamedRange();
    const std::optional<RangeId> range =
        selected ? std::optional(m_ranges.CurrentId()) : std::nullopt;
    std::optional<QString> sentence = selected && !selected->sentence.isEmpty()
                                          ? std::optional(selected->sentence)
                                          : std::nullopt;
    // The id is compared as well as the text, so moving between two ranges with the same sentence
    // still starts the input again.
    if (range == m_followedRange && sentence == m_followedSentence) return;
    m_followedRange = range;
    m_followedSentence = sentence;
    m_session.SetSentenceAnswer(std::move(sentence));
}
