/*
 * Joins the plain logic of ReviewRound to the record, the media and the widgets. Start and Next
 * both lead to TypeCurrent, which either hands a sentence to the frame and returns, or runs out of
 * sentences and calls Finish. Control then comes back through Next, End or OnMediaOpened. m_due
 * holds the due list read last; the count and the list are what the round has left of it, and
 * RefreshCount reads it anew each time the store reports a write.
 */
#include "review/review_part.h"

#include "base/command_ids.h"
#include "platform/message_box.h"
#include "record/record_part.h"
#include "review/review_list.h"
#include "review/review_reader.h"
#include "widgets/command_table.h"

#include <QFileInfo>

#include <QLabel>
#include <algorithm>

namespace {

// The round's result waits no longer than this for the last attempt to be written.
constexpr int kResultWaitForWriterMs = 2000;

QString ReviewCaption() {
    return QStringLiteral("今日の復習");
}

} // namespace

ReviewPart::ReviewPart(RecordPart& record, ReviewFrame frame, QObject* parent)
    : QObject(parent), m_record(record), m_frame(std::move(frame)), m_count(new QLabel),
      m_list(new CReviewList) {
    m_count->setObjectName(QStringLiteral("reviewCount"));
    connect(&m_record.Store(), &RecordStore::Written, this, &ReviewPart::RefreshCount);
    connect(m_list, &CReviewList::Chosen, this, [this](const QString& key) { Start(key); });
    // Comes last because it fills both widgets.
    RefreshCount();
}

void ReviewPart::RegisterCommands(CommandTable& commands) {
    commands.Add({Command::kReviewToday, ReviewCaption(), QKeySequence(Qt::CTRL | Qt::Key_E),
                  [this] { Start(); }});
    commands.Add({Command::kEndReview, QString(), QKeySequence(Qt::Key_Escape), [this] { End(); },
                  [this] { return IsRunning(); }});
    commands.Divert(
        Command::kNextFile, [this] { return IsRunning(); }, [this] { Next(); });
}

QList<SentenceSchedule> ReviewPart::ReadDue() const {
    const std::optional<QList<Attempt>> attempts = ReadAllAttempts(m_record.Store().FilePath());
    // A record that cannot be read looks the same as one with nothing due: an empty list and a
    // blank count.
    return attempts ? DueOn(SchedulesOf(*attempts), m_today()) : QList<SentenceSchedule>();
}

void ReviewPart::RefreshCount() {
    m_due = ReadDue();
    ShowLeft();
}

void ReviewPart::ShowLeft() {
    const QList<SentenceSchedule> left = m_round.Left(m_due, m_today());
    m_count->setText(left.isEmpty() ? QString() : QStringLiteral("復習 %1").arg(left.size()));
    m_list->ShowDue(left);
}

void ReviewPart::Start(const QString& first) {
    // Attempts still on their way to the file must be in it before the due list is read, or a
    // sentence just typed could come up again.
    m_record.Store().WaitUntilWritten(kResultWaitForWriterMs);
    m_due = ReadDue();
    QList<SentenceSchedule> due = m_due;
    const auto chosen = std::ranges::find_if(
        due, [&first](const SentenceSchedule& sentence) { return SentenceKey(sentence) == first; });
    // Moves the chosen sentence to the front and keeps the others in order: A B C D with C chosen
    // becomes C A B D. A key that is not in the list changes nothing. Only the copy is rotated, so
    // the list on screen keeps its order.
    if (chosen != due.end()) std::rotate(due.begin(), chosen, chosen + 1);
    // The record stamps attempts by the system's clock: so does the round.
    m_round.Start(due, m_today(), QDateTime::currentDateTime());
    m_candidates = m_frame.candidates();
    // The message is only for a day on which nothing was passed or lost either. If today's
    // sentences have all been gone through, TypeCurrent finds none left and Finish shows the day's
    // result again.
    if (!m_round.Current() && m_round.Passed().isEmpty() && m_round.LostMedia().isEmpty()) {
        m_round.End();
        ShowMessage({.owner = m_frame.owner,
                     .text = QStringLiteral("今日復習する文はありません。"),
                     .caption = ReviewCaption()});
        return;
    }
    TypeCurrent();
}

void ReviewPart::Next() {
    if (!IsRunning()) return;
    m_round.Advance();
    TypeCurrent();
    // From the list read last: the record is read again once the attempt is written.
    ShowLeft();
}

void ReviewPart::End() {
    m_round.End();
    RefreshCount();
}

void ReviewPart::OnMediaOpened() {
    // m_opening is set while TypeCurrent opens a medium itself; without it the round would end at
    // its own first change of medium.
    if (IsRunning() && !m_opening) End();
}

QString ReviewPart::Locate(const MediumIdentity& medium) const {
    if (QFileInfo(medium.path).isFile()) return medium.path;
    for (const QString& candidate : m_candidates) {
        // Comparing sizes first spares working out the identity of each candidate that cannot
        // match.
        if (QFileInfo(candidate).size() != medium.sizeBytes) continue;
        if (IdentityOf(candidate).hash == medium.hash) return candidate;
    }
    return {};
}

// Loops until a sentence can be typed. MediumLost moves the round past the sentence in hand, so
// each turn makes progress and the loop ends even when every medium is gone. A medium that is
// already open is not opened again, so consecutive sentences of one medium go straight to
// typeSentence.
void ReviewPart::TypeCurrent() {
    while (const std::optional<SentenceSchedule> sentence = m_round.Current()) {
        const QString path = Locate(sentence->medium);
        bool open = !path.isEmpty() && m_frame.openPath() == path;
        if (!path.isEmpty() && !open) {
            m_opening = true;
            open = m_frame.openMedium(path);
            m_opening = false;
        }
        if (!open) {
            m_round.MediumLost();
            continue;
        }
        m_frame.typeSentence({.rangeName = sentence->rangeName,
                              .rangeStart = sentence->rangeStart,
                              .rangeEnd = sentence->rangeEnd});
        return;
    }
    Finish();
}

void ReviewPart::Finish() {
    // Only stops the round: Passed, Since and LostMedia keep their values and are read below. As
    // the round is over before the message box opens, a call to Next meanwhile does nothing.
    m_round.End();
    // The last sentence's attempt may still be waiting to be written, and the totals are read from
    // the file.
    m_record.Store().WaitUntilWritten(kResultWaitForWriterMs);
    const std::optional<QList<Attempt>> attempts = ReadAllAttempts(m_record.Store().FilePath());
    // If the record cannot be read, the text reports 0 sentences and 100% accuracy.
    QString text = DayResultText(
        DayResultOf(attempts.value_or(QList<Attempt>()), m_round.Passed(), m_round.Since()));
    if (!m_round.LostMedia().isEmpty()) {
        text += QStringLiteral("\n\n見つからないため飛ばしたメディア:\n") +
                m_round.LostMedia().join(u'\n');
    }
    RefreshCount();
    ShowMessage({.owner = m_frame.owner, .text = text, .caption = ReviewCaption()});
}
