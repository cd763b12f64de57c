/*
 * Chooses what plays next and leaves the selecting to the record choices or the range pane. It
 * holds only references, so the objects behind them must outlive it.
 */
#include "drill/next_range.h"

#include "base/messages.h"
#include "playback/range_controller.h"
#include "ranges/play_range.h"
#include "record/record_choices.h"
#include "record/record_part.h"
#include "sentences/sentence_selection.h"

NextRange::NextRange(RangeController& range, RecordPart& record, RecordChoices& choices,
                     SentenceSelection& sentences, CPlayRange& rangePane)
    : m_range(range), m_record(record), m_choices(choices), m_sentences(sentences),
      m_rangePane(rangePane) {}

bool NextRange::Select() {
    // Answers true without a check, so the drill runner does not go on to the next file.
    if (m_record.IsWeakDrillOn() && m_range.Mode() == PlayMode::Drill) {
        m_choices.SelectNextWeakSentence();
        return true;
    }
    // Asked beforehand, because the result of the message is not looked at.
    if (!m_sentences.HasNextRange()) return false;
    SendAppMessage(&m_rangePane, WM_APP_NEXT_RANGE);
    return true;
}

void NextRange::OnMediaOpened(bool rangeResumed) {
    if (m_range.Mode() == PlayMode::Drill && !rangeResumed &&
        m_rangePane.Ranges().NamedRangeCount() > 0) {
        SendAppMessage(&m_rangePane, WM_APP_NEXT_RANGE);
    }
}
