#pragma once
// The record pane: how the sentences of one medium stand, weakest first, the
// words and letters missed most, and the last 30 days as a chart, stacked to
// fit a narrow dock. It only shows what it is given; choosing a sentence
// (double-click, Return) is reported for the drill to take up, choosing a
// word to be heard.

#include "record/record_overview.h"

#include <QWidget>

class QListWidget;
class QStackedWidget;
class QTabWidget;
class QTableWidget;
class RecordChart;

// The width a sentence name is given room for when the pane is opened.
inline const QString kTypicalSentenceName = QStringLiteral("004 The tickets are on the table.");

// "96%": whole percent rounded down, so that only a faultless sentence shows 100%.
QString PercentText(double accuracy);
// "↑" better, "→" the same, "↓" worse, nothing for a first attempt.
QString TrendMark(Trend trend);
// The range's name ("模範解答" for the model answer), after "✓ " once mastered:
// in front, where a narrow column does not cut it off.
QString SentenceText(const SentenceStanding& sentence);
// A letter as it can be seen in a list: a space as "␣", a line end as "↵",
// another invisible letter by its code ("U+3000").
QString VisibleLetter(char16_t letter);
// "cat  3"
QString WordMissesText(const WordMisses& word);
// "l → r  5"
QString ConfusionText(const Confusion& confusion);

class CRecordPane : public QWidget {
    Q_OBJECT
  public:
    explicit CRecordPane(QWidget* parent = nullptr);

    // An empty overview shows "記録はまだありません。" instead. The chosen
    // sentence stays chosen when it is still there.
    void ShowOverview(const RecordOverview& overview);

    QTableWidget* Sentences() const { return m_sentences; }
    QListWidget* Words() const { return m_words; }
    QListWidget* Confusions() const { return m_confusions; }
    RecordChart* Chart() const { return m_chart; }

    // Wide enough for kTypicalSentenceName whole beside the other columns
    // and a scroll bar: the table is what needs the width.
    QSize sizeHint() const override;

    // Another view of the record beside this medium's, as a tab named `title`.
    void AddView(const QString& title, QWidget* view);

  signals:
    void SentenceChosen(const SentenceStanding& sentence);
    void WordChosen(const QString& word);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void ShowSentences(const QList<SentenceStanding>& sentences);
    void Choose(int row);

    QStackedWidget* m_pages;
    // Made by the first AddView.
    QTabWidget* m_views = nullptr;
    QTableWidget* m_sentences;
    QListWidget* m_words;
    QListWidget* m_confusions;
    RecordChart* m_chart;
    QList<SentenceStanding> m_shown;
    QList<WordMisses> m_shownWords;
};
