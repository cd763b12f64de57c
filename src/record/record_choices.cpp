/*
 * Turns a choice made from the practice record into a selection in the range pane. What is picked
 * in the record arrives by the two signals connected in the constructor and goes through
 * SelectPlace, which compares the recorded place with today's ranges. The weak-sentence drill
 * instead goes by range name alone, starting from the range now selected.
 */
#include "record/record_choices.h"

#include "base/messages.h"
#include "playback/media_player.h"
#include "ranges/play_range.h"
#include "record/record_part.h"
#include "sentences/sentence_selection.h"

RecordChoices::RecordChoices(RecordPart& record, CPlayRange& rangePane,
                             SentenceSelection& sentences, MediaPlayer& player, QObject* frame,
                             QObject* parent)
    : QObject(parent), m_record(record), m_rangePane(rangePane), m_sentences(sentences),
      m_player(player), m_frame(frame) {
    connect(&m_record, &RecordPart::SentenceChosen, this, &RecordChoices::SelectRecordedSentence);
    connect(&m_record, &RecordPart::MissedWordChosen, this, &RecordChoices::SelectMissedWord);
}

void RecordChoices::SelectNextWeakSentence() {
    const QString current = m_rangePane.Ranges().CurrentRange();
    std::optional<QString> next = m_record.WeakSentenceAfter(current);
    // No next sentence means the round is over; the list is asked for anew, so a sentence no
    // longer weak drops out.
    if (!next) {
        const QStringList order = m_record.WeakSentences();
        if (order.isEmpty()) {
            m_record.EndWeakDrill();
            m_player.Stop();
            emit Told(QStringLiteral("苦手な文はもうありません。"));
            return;
        }
        m_record.StartWeakDrill(order);
        next = order.first();
    }
    // The same sentence once more: selecting it again would keep what was typed.
    if (*next == current) m_sentences.TypeAgain();
    m_rangePane.SelectRange(*next);
}

void RecordChoices::SelectPlace(const QString& rangeName, MediaTime rangeStart,
                                MediaTime rangeEnd) {
    const std::optional<rangelist> range = m_rangePane.Ranges().FindRangeByName(rangeName);
    if (rangeName.isEmpty()) {
        // The model answer: the whole medium.
        m_rangePane.SelectRange(RangeList::NoneName());
    } else if (range && range->start == rangeStart && range->end == rangeEnd) {
        m_rangePane.SelectRange(rangeName);
    } else {
        // The name is gone or now has other times, so the recorded times themselves are sent.
        SendSetRange(m_frame, {rangeStart, rangeEnd});
    }
}

void RecordChoices::SelectRecordedSentence(const SentenceStanding& sentence) {
    if (!m_player.IsOpen()) return;
    SelectPlace(sentence.rangeName, sentence.rangeStart, sentence.rangeEnd);
    emit SentencePicked();
}

void RecordChoices::SelectMissedWord(const MissedWord& word) {
    if (!m_player.IsOpen()) return;
    // The place is selected before WordPicked is emitted, because the word's place counts within
    // the sentence then selected.
    SelectPlace(word.rangeName, word.rangeStart, word.rangeEnd);
    emit WordPicked(word.word, word.place);
    emit SentencePicked();
}
