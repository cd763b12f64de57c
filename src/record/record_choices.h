#pragma once
// What the practice record chooses in the open medium: the next sentence of
// the drill of weak sentences, and the sentence or word picked in the record
// pane.

#include "record/record_reader.h"
#include "record/record_summary.h"

#include <QObject>

class CPlayRange;
class MediaPlayer;
class RecordPart;
class SentenceSelection;

class RecordChoices : public QObject {
    Q_OBJECT
  public:
    // A play range that is no named range any more goes to `frame` (WM_APP+7).
    RecordChoices(RecordPart& record, CPlayRange& rangePane, SentenceSelection& sentences,
                  MediaPlayer& player, QObject* frame, QObject* parent = nullptr);

    // The drill of weak sentences moves on: the next one, or a new round over
    // what the record says now; when none is weak any more, playing stops.
    void SelectNextWeakSentence();
    // A sentence of the record pane: its named range when it still has the
    // same place, else its place as the play range; the model answer's is
    // the whole medium.
    void SelectRecordedSentence(const SentenceStanding& sentence);
    // A word of the record pane: the sentence it was last missed in, as above,
    // then the word is to be heard.
    void SelectMissedWord(const MissedWord& word);

  signals:
    // What the status bar shows.
    void Told(const QString& text);
    // The learner picked a sentence: the keys go to the main view.
    void SentencePicked();
    // After SelectMissedWord: `word` of the sentence now selected, around `place` of it.
    void WordPicked(const QString& word, int place);

  private:
    void SelectPlace(const QString& rangeName, MediaTime rangeStart, MediaTime rangeEnd);

    RecordPart& m_record;
    CPlayRange& m_rangePane;
    SentenceSelection& m_sentences;
    MediaPlayer& m_player;
    QObject* m_frame;
};
