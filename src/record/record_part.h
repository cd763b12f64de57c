#pragma once
// The main frame's practice record: the store and what fills it, the record
// pane of the open medium, and the drill of its weak sentences.
//
//   test mode ──> RecordKeeper ──> RecordStore (writer thread) ──Written──> the pane reads again
//   Ctrl+W ──> the record's standings ──> WeakSentenceOrder ──> the drill steps through it

#include "record/record_keeper.h"
#include "record/record_reader.h"
#include "record/record_store.h"
#include "record/record_summary.h"

#include <QStringList>

#include <functional>
#include <memory>

class CRecordPane;
class QWidget;

class RecordPart : public QObject {
    Q_OBJECT
  public:
    // The record at `recordPath`, kept of `session`'s test mode.
    RecordPart(const QString& recordPath, DictationSession& session,
               const SentenceSelection& sentences, QObject* parent = nullptr);
    ~RecordPart() override;

    // Opens the store; a record that had to be kept aside is told to the
    // learner once, in a box over `owner`.
    void Open(QWidget* owner);
    RecordStore& Store() { return *m_store; }
    RecordKeeper& Keeper() { return *m_keeper; }
    CRecordPane* Pane() const { return m_pane; }

    void OnMediaOpened(const QString& mediaPath);
    void OnMediaClosed();

    // Reads the open medium's record into the pane, when the pane is shown.
    void RefreshPane();

    // The weak sentences of the open medium, from its record, the weakest first.
    QStringList WeakSentences();
    // The drill goes through `order` only, until the medium changes or drill mode ends.
    void StartWeakDrill(QStringList order) { m_weakOrder = std::move(order); }
    void EndWeakDrill() { m_weakOrder.clear(); }
    bool IsWeakDrillOn() const { return !m_weakOrder.isEmpty(); }
    // The weak sentence after `current`; the first when `current` is none of
    // them; nothing after the last.
    std::optional<QString> WeakSentenceAfter(const QString& current) const;

  signals:
    // A sentence was typed to its end, or the record cannot be written
    // (practice goes on without it): what the status bar shows.
    void SentenceResult(const QString& text);
    // A sentence of the pane was chosen: its range is to be selected.
    void SentenceChosen(const SentenceStanding& sentence);
    // A word of the pane was chosen: where it was last missed.
    void MissedWordChosen(const MissedWord& word);

  private:
    void ChooseWord(const QString& word);

    // A command waits this long at most for the writer before it reads.
    static constexpr int kLongestWaitForWriterMs = 500;

    std::unique_ptr<RecordStore> m_store;
    std::unique_ptr<RecordKeeper> m_keeper;
    CRecordPane* m_pane;
    const SentenceSelection& m_sentences;
    QStringList m_weakOrder;
};
