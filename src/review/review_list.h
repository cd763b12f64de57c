#pragma once
// The Record pane's "復習" view: the sentences due today in every medium,
// in the round's order. A double-click (or Return) starts the round there.

#include "review/review_schedule.h"

#include <QTableWidget>

// The texts of a row: medium (its file name), sentence, due since, last result.
QStringList ReviewRowTexts(const SentenceSchedule& sentence);

class CReviewList : public QTableWidget {
    Q_OBJECT
  public:
    explicit CReviewList(QWidget* parent = nullptr);

    void ShowDue(const QList<SentenceSchedule>& due);

  signals:
    // The sentence of SentenceKey `key` was chosen.
    void Chosen(const QString& key);

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void Choose(int row);

    QStringList m_keys;
};
