#pragma once
// The sentence answers of the open medium, and the dictation's sentence
// answer kept that of the selected named range: selecting another range
// starts its sentence; selecting "None" or a range without a sentence leaves
// the model answer in force.

#include "ranges/range_file.h"
#include "sentences/sentence_answers.h"

#include <QObject>

#include <optional>

class DictationSession;
class RangeList;
struct SentenceImport;

class SentenceSelection : public QObject {
    Q_OBJECT
  public:
    SentenceSelection(RangeList& ranges, DictationSession& session, QObject* parent = nullptr);

    // After the range file of a newly opened medium was loaded.
    void OnMediaOpened(const QString& mediaPath);
    void OnMediaClosed();

    const SentenceAnswers& Answers() const { return m_answers; }
    // The selected named range; nothing while "None" (or nothing) is selected.
    std::optional<rangelist> SelectedRange() const;
    // The selected sentence is typed again from its start.
    void TypeAgain();
    // The named ranges that have a sentence answer, in the list's order.
    QList<rangelist> Sentences() const;
    // Another named range follows the selected one in the list.
    bool HasNextRange() const;

    // The sentence answer of the named range `name` becomes `text`; empty removes it.
    bool SetSentenceOf(const QString& name, const QString& text);
    // The imported ranges and their answers after the named ranges, or instead of them.
    bool Import(const SentenceImport& import, bool replace);

  private:
    void Follow();

    RangeList& m_ranges;
    DictationSession& m_session;
    SentenceAnswers m_answers;
    // What the dictation was last given: another range, or another sentence
    // for it, starts the input again.
    std::optional<rangelist> m_followedRange;
    std::optional<QString> m_followedSentence;
};
