#pragma once
// Where the drill and the step after a finished sentence go next: in a drill
// of weak sentences the next weak one, otherwise the next row of the range
// list; and where a drill begins in a newly opened medium.

class CPlayRange;
class RangeController;
class RecordChoices;
class RecordPart;
class SentenceSelection;

class NextRange {
  public:
    NextRange(RangeController& range, RecordPart& record, RecordChoices& choices,
              SentenceSelection& sentences, CPlayRange& rangePane);

    // Selects the next range; false when the list has no more.
    bool Select();
    // A drill begins on the first named range, unless the learner's range
    // was brought back (`rangeResumed`).
    void OnMediaOpened(bool rangeResumed);

  private:
    RangeController& m_range;
    RecordPart& m_record;
    RecordChoices& m_choices;
    SentenceSelection& m_sentences;
    CPlayRange& m_rangePane;
};
