#include "sentences/sentence_selection.h"

#include "answers/dictation_session.h"
#include "files/sidecar_paths.h"
#include "ranges/range_list.h"
#include "sentences/sentence_import.h"

SentenceSelection::SentenceSelection(RangeList& ranges, DictationSession& session, QObject* parent)
    : QObject(parent), m_ranges(ranges), m_session(session) {
    connect(&m_ranges, &RangeList::Changed, this, &SentenceSelection::Follow);
}

// The dictation starts every medium without a sentence.
void SentenceSelection::OnMediaOpened(const QString& mediaPath) {
    m_answers.Load(SentenceAnswersPath(mediaPath));
    m_followedRange.reset();
    m_followedSentence.reset();
    Follow();
}

void SentenceSelection::OnMediaClosed() {
    m_answers.Clear();
    m_followedRange.reset();
    m_followedSentence.reset();
}

std::optional<rangelist> SentenceSelection::SelectedRange() const {
    const QString& name = m_ranges.CurrentRange();
    if (name.isEmpty() || name == RangeList::NoneName()) return std::nullopt;
    return m_ranges.FindRangeByName(name);
}

void SentenceSelection::TypeAgain() {
    if (m_followedSentence) m_session.SetSentenceAnswer(m_followedSentence);
}

QList<rangelist> SentenceSelection::Sentences() const {
    QList<rangelist> sentences;
    for (const rangelist& range : m_ranges.Rows()) {
        if (range.name != RangeList::NoneName() && m_answers.For(range.start, range.end))
            sentences.append(range);
    }
    return sentences;
}

bool SentenceSelection::HasNextRange() const {
    const qsizetype row = m_ranges.CurrentRow();
    return row >= 0 && row + 1 < m_ranges.Rows().size();
}

bool SentenceSelection::SetSentenceOf(const QString& name, const QString& text) {
    const std::optional<rangelist> range = m_ranges.FindRangeByName(name);
    if (!range) return false;
    const bool written = m_answers.Set(range->start, range->end, text.trimmed());
    Follow();
    return written;
}

bool SentenceSelection::Import(const SentenceImport& import, bool replace) {
    const bool rangesWritten = m_ranges.PutRanges(import.ranges, replace);
    const bool answersWritten = m_answers.Put(import.answers, replace);
    Follow();
    return rangesWritten && answersWritten;
}

void SentenceSelection::Follow() {
    const std::optional<rangelist> range = SelectedRange();
    std::optional<QString> sentence =
        range ? m_answers.For(range->start, range->end) : std::nullopt;
    if (range == m_followedRange && sentence == m_followedSentence) return;
    m_followedRange = range;
    m_followedSentence = sentence;
    m_session.SetSentenceAnswer(std::move(sentence));
}
