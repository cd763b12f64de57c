#pragma once
// The main frame's review: "今日の復習" (Ctrl+E) runs a round of the sentences
// due today across media, and the status bar says how many are due.
//
//   Ctrl+E ──> due list from the record ──> open the medium (found again by its
//   identity when it moved) ──> select the sentence, test mode ──> typed to its
//   end (or Ctrl+N) ──> the next due sentence ... ──> none left: the day's result
//
// Esc or choosing another file ends the round; Ctrl+E goes on where it ended.

#include "record/record_summary.h"
#include "review/review_round.h"

#include <QObject>

#include <functional>

class CReviewList;
class CommandTable;
class QLabel;
class QWidget;
class RecordPart;

struct ReviewFrame {
    // Opens the medium at `path`; false when it cannot be opened.
    std::function<bool(const QString& path)> openMedium;
    // The open medium's path; empty when none is open.
    std::function<QString()> openPath;
    // Files where a medium that moved may be found again (the file list's
    // when the round starts).
    std::function<QStringList()> candidates;
    // Selects the sentence in the open medium and starts test mode on it.
    std::function<void(const SentenceStanding& sentence)> typeSentence;
    QWidget* owner = nullptr;
};

class ReviewPart : public QObject {
    Q_OBJECT
  public:
    using Today = std::function<QDate()>;

    ReviewPart(RecordPart& record, ReviewFrame frame, QObject* parent = nullptr);

    // What day it is; the system's calendar unless a test says otherwise.
    void SetToday(Today today) { m_today = std::move(today); }

    // Ctrl+E, Esc while a round runs, and Ctrl+N to skip a sentence.
    void RegisterCommands(CommandTable& commands);
    // "復習 12" for the status bar: what today's round has still to go
    // through; empty when nothing is left.
    QLabel* CountLabel() const { return m_count; }
    // The Record pane's "復習" view of what is left today.
    CReviewList* List() const { return m_list; }

    bool IsRunning() const { return m_round.IsRunning(); }
    // Starts the round, or goes on with today's, from its first sentence
    // left, or from the sentence of SentenceKey `first`.
    void Start(const QString& first = {});
    // The sentence in hand was finished or skipped: on to the next one.
    void Next();
    void End();
    // A medium was opened: by the round, or by the learner, which ends it.
    void OnMediaOpened();
    // Reads what is due now, for the count and the list.
    void RefreshCount();

  private:
    // Opens and selects the round's current sentence, passing over what is
    // lost; when none is left, ends the round with the day's result.
    void TypeCurrent();
    // Where the medium is now: its own path, or a candidate of the same
    // size and hash; empty when it is nowhere.
    QString Locate(const MediumIdentity& medium) const;
    QList<SentenceSchedule> ReadDue() const;
    // The count and the list of what is left of the due list read last.
    void ShowLeft();
    void Finish();

    RecordPart& m_record;
    ReviewFrame m_frame;
    Today m_today = &QDate::currentDate;
    ReviewRound m_round;
    QList<SentenceSchedule> m_due;
    QLabel* m_count;
    CReviewList* m_list;
    bool m_opening = false;
    QStringList m_candidates;
};
