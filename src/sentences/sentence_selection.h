#pragma once
// The dictation's sentence answer kept that of the selected named range:
// selecting another range starts its sentence; selecting "None" or a range
// without a sentence leaves the model answer in force. The answers belong to
// the range list, which keeps each with its range.

#include "ranges/range_list.h"

#include <QObject>

#include <optional>

class DictationSession;

class SentenceSelection : public QObject {
    Q_OBJECT
  public:
    SentenceSelection(RangeList& ranges, DictationSession& session, QObject* parent = nullptr);

    // After the range list of a newly opened medium was loaded.
    void OnMediaOpened();
    void OnMediaClosed();

    // The selected named range; nothing while "None" (or nothing) is selected.
    std::optional<rangelist> SelectedRange() const;
    // The selected sentence is typed again from its start.
    void TypeAgain();
    // The named ranges that have a sentence answer, in the list's order.
    QList<rangelist> Sentences() const;
    // Another named range follows the selected one in the list.
    bool HasNextRange() const;

  private:
    void Follow();

    RangeList& m_ranges;
    DictationSession& m_session;
    // What the dictation was last given: another range, or another sentence
    // for it, starts the input again.
    std::optional<RangeId> m_followedRange;
    std::optional<QString> m_followedSentence;
};
