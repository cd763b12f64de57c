/*
 * Shows due sentences as a read-only table and reports the one the user picks. ShowDue fills the
 * rows and m_keys in the same order, and Choose turns a row number back into a sentence key, so
 * the two must be rebuilt together and rows must not be sorted on their own.
 */
#include "review/review_list.h"

#include "record/record_summary.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>

#include <cmath>

namespace {

// The order must match the header labels and the texts of ReviewRowTexts; kColumns is the number
// of columns, so it stays last.
enum Column { kMedium, kSentence, kDue, kLast, kColumns };

} // namespace

QStringList ReviewRowTexts(const SentenceSchedule& sentence) {
    const Attempt& last = sentence.last;
    // Rounds down, so 99.5 shows as 99 and a sentence with a miss does not reach 100. The small
    // addend makes up for binary fractions: 0.29 * 100 comes out just under 29 and would otherwise
    // show as 28.
    const int percent = static_cast<int>(std::floor(AccuracyOf(last) * 100 + 1e-9));
    return {QFileInfo(sentence.medium.path).fileName(), sentence.rangeName,
            sentence.state.due.toString(Qt::ISODate),
            QStringLiteral("%1 %2%").arg(GradeName(GradeOf(last))).arg(percent)};
}

CReviewList::CReviewList(QWidget* parent) : QTableWidget(0, kColumns, parent) {
    setObjectName(QStringLiteral("reviewList"));
    setHorizontalHeaderLabels({QStringLiteral("メディア"), QStringLiteral("文"),
                               QStringLiteral("予定日"), QStringLiteral("前回")});
    horizontalHeader()->setSectionResizeMode(kSentence, QHeaderView::Stretch);
    verticalHeader()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    // Tab leaves the table for the next widget instead of moving from cell to cell.
    setTabKeyNavigation(false);
    connect(this, &QTableWidget::cellDoubleClicked, this, [this](int row) { Choose(row); });
}

void CReviewList::ShowDue(const QList<SentenceSchedule>& due) {
    clearContents();
    setRowCount(static_cast<int>(due.size()));
    m_keys.clear();
    for (int row = 0; row < rowCount(); ++row) {
        const QStringList texts = ReviewRowTexts(due.at(row));
        for (int column = 0; column < kColumns; ++column) {
            auto* cell = new QTableWidgetItem(texts.at(column));
            cell->setToolTip(texts.at(column));
            // The table takes ownership of the cell and deletes it when the contents are cleared.
            setItem(row, column, cell);
        }
        m_keys += SentenceKey(due.at(row));
    }
    for (int column : {kMedium, kDue, kLast})
        resizeColumnToContents(column);
}

void CReviewList::Choose(int row) {
    // currentRow() is -1 when no cell is current, so Return then does nothing.
    if (row >= 0 && row < m_keys.size()) emit Chosen(m_keys.at(row));
}

void CReviewList::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Choose(currentRow());
        return;
    }
    QTableWidget::keyPressEvent(event);
}
