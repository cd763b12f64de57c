/*
 * Joins the store, the keeper and the pane of the practice record. The keeper hands ended attempts
 * to the store, and the store's Written signal makes the pane read the record again. Results and
 * writing failures go out as one line of text through SentenceResult. Questions about missed words
 * and weak sentences first wait for the writer, then read the file through a fresh reader.
 */
#include "record/record_part.h"

#include "platform/message_box.h"
#include "record/record_overview.h"
#include "record/record_pane.h"
#include "record/record_reader.h"
#include "record/record_summary.h"
#include "sentences/sentence_selection.h"

#include <QDate>
#include <QFileInfo>

RecordPart::RecordPart(const QString& recordPath, DictationSession& session,
                       const SentenceSelection& sentences, QObject* parent)
    : QObject(parent), m_store(std::make_unique<RecordStore>(recordPath)),
      m_keeper(std::make_unique<RecordKeeper>(*m_store, session, sentences)),
      m_pane(new CRecordPane), m_sentences(sentences) {
    m_pane->setObjectName(QStringLiteral("RecordPane"));
    connect(m_keeper.get(), &RecordKeeper::AttemptEnded, this, [this](const Attempt& attempt) {
        // A sentence left midway is recorded but gets no result line.
        if (!attempt.finished) return;
        // Each result says so while the record cannot keep it.
        const QString prefix =
            m_store->WritingHasFailed() ? QStringLiteral("記録を書き込めません · ") : QString();
        emit SentenceResult(prefix + ResultText(attempt));
    });
    connect(m_store.get(), &RecordStore::Written, this, &RecordPart::RefreshPane);
    connect(m_store.get(), &RecordStore::WritingFailed, this, [this] {
        emit SentenceResult(QStringLiteral("練習の記録を書き込めません。練習は続けられます。"));
    });
    connect(m_pane, &CRecordPane::SentenceChosen, this, &RecordPart::SentenceChosen);
    connect(m_pane, &CRecordPane::WordChosen, this, &RecordPart::ChooseWord);
}

RecordPart::~RecordPart() = default;

// Opened and Held pass silently; the other outcomes are told in a message box, and practice goes
// on after either.
void RecordPart::Open(QWidget* owner) {
    QString text;
    switch (m_store->Open()) {
    case RecordStore::Opening::Opened:
    case RecordStore::Opening::Held:
        return;
    case RecordStore::Opening::BegunAfresh:
        text = QStringLiteral("練習の記録 %1 を読めなかったため、%2 "
                              "として残し、新しい記録を始めました。")
                   .arg(QFileInfo(m_store->FilePath()).fileName(), m_store->SetAsidePath());
        break;
    case RecordStore::Opening::Unavailable:
        // Told once here; each result in the status bar says so afterwards.
        text = QStringLiteral("練習の記録を開けないため、今回の練習は記録されません。"
                              "練習は続けられます。\n\n[%1]")
                   .arg(m_store->FilePath());
        break;
    }
    ShowMessage({.owner = owner,
                 .text = text,
                 .caption = QStringLiteral("練習の記録"),
                 .icon = MessageIcon::Warning});
}

void RecordPart::OnMediaOpened(const QString& mediaPath) {
    // The order holds sentence names of the former medium. The keeper must learn of the new medium
    // before the refresh, which asks it for the identity.
    m_weakOrder.clear();
    m_keeper->OnMediaOpened(mediaPath);
    RefreshPane();
}

void RecordPart::OnMediaClosed() {
    m_weakOrder.clear();
    m_keeper->OnMediaClosed();
    RefreshPane();
}

void RecordPart::RefreshPane() {
    // A hidden pane costs no reading; it keeps its old contents until a refresh finds it visible.
    if (!m_pane->isVisible()) return;
    const std::optional<MediumIdentity>& medium = m_keeper->Medium();
    if (!medium) {
        m_pane->ShowOverview({});
        return;
    }
    const RecordReader reader(m_store->FilePath());
    m_pane->ShowOverview(ReadOverview(reader, *medium, QDate::currentDate()));
}

void RecordPart::ChooseWord(const QString& word) {
    const std::optional<MediumIdentity>& medium = m_keeper->Medium();
    if (!medium) return;
    // The attempt just typed counts: it may still wait for the writer.
    m_store->WaitUntilWritten(kLongestWaitForWriterMs);
    const RecordReader reader(m_store->FilePath());
    // A word with no recorded miss in this medium is passed over silently.
    if (const std::optional<MissedWord> missed = reader.LastMissOf(*medium, word))
        emit MissedWordChosen(*missed);
}

QStringList RecordPart::WeakSentences() {
    const std::optional<MediumIdentity>& medium = m_keeper->Medium();
    if (!medium) return {};
    // The attempt just typed counts: it may still wait for the writer.
    m_store->WaitUntilWritten(kLongestWaitForWriterMs);
    const RecordReader reader(m_store->FilePath());
    return WeakSentenceOrder(StandingsOf(reader.AttemptsOf(*medium)), m_sentences.Sentences());
}

// With the order B, D, A, the sentence after B is D and after A there is none. A current sentence
// that is not in the order, such as C, leads to B, so the drill can start from anywhere.
std::optional<QString> RecordPart::WeakSentenceAfter(const QString& current) const {
    if (m_weakOrder.isEmpty()) return std::nullopt;
    const qsizetype index = m_weakOrder.indexOf(current);
    if (index < 0) return m_weakOrder.first();
    if (index + 1 >= m_weakOrder.size()) return std::nullopt;
    return m_weakOrder.at(index + 1);
}
