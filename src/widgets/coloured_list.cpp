/*
 * A one-column list whose rows carry a hidden key beside their text, striped in two colours with
 * the current key's row picked out. The current row is remembered by key and not by number, so
 * SetRows can replace the rows and Recolour finds it again. Selection is separate from this and
 * stays with the table. Space and the menu key are passed to the pane as messages, while a right
 * click emits a signal.
 */
#include "widgets/coloured_list.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>

namespace {
const QColor kCurrentRow(255, 255, 0);
const QColor kEvenRow(253, 241, 249);
const QColor kOddRow(254, 196, 251);
constexpr int kKeyRole = Qt::UserRole;
} // namespace

ColouredList::ColouredList(QObject* pane, AppMessage spaceMessage,
                           std::optional<AppMessage> menuMessage, QWidget* parent)
    : QTableWidget(0, 1, parent), m_pane(pane), m_spaceMessage(spaceMessage),
      m_menuMessage(menuMessage) {
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWordWrap(false);
}

void ColouredList::SetRows(const QList<Row>& rows) {
    setRowCount(static_cast<int>(rows.size()));
    for (int row = 0; row < rowCount(); ++row) {
        QTableWidgetItem* cell = item(row, 0);
        // Cells from the last call are reused; rows that setRowCount has just added have none yet.
        if (!cell) {
            cell = new QTableWidgetItem;
            setItem(row, 0, cell);
        }
        cell->setText(rows[row].text);
        cell->setData(kKeyRole, rows[row].key);
    }
    // Must follow the loop, since Recolour counts on a cell in every row.
    Recolour();
    FitColumn();
}

void ColouredList::SetCurrentKey(const QString& key) {
    m_currentKey = key;
    Recolour();
}

QString ColouredList::KeyAt(int row) const {
    const QTableWidgetItem* cell = item(row, 0);
    return cell ? cell->data(kKeyRole).toString() : QString();
}

// With duplicate keys the first row wins; -1 means the key is not listed.
int ColouredList::RowOf(const QString& key) const {
    for (int row = 0; row < rowCount(); ++row) {
        if (KeyAt(row) == key) return row;
    }
    return -1;
}

int ColouredList::SelectedRow() const {
    const QList<QTableWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? -1 : selected.first()->row();
}

// A negative row, as RowOf gives for an unknown key, leaves the selection alone and only moves the
// focus.
void ColouredList::FocusRow(int row, Qt::FocusReason reason) {
    if (row >= 0) {
        clearSelection();
        selectRow(row);
        scrollToItem(item(row, 0));
    }
    window()->activateWindow();
    setFocus(reason);
}

void ColouredList::Recolour() {
    for (int row = 0; row < rowCount(); ++row) {
        // A null key means that no row is current.
        const bool current = !m_currentKey.isNull() && KeyAt(row) == m_currentKey;
        item(row, 0)->setBackground(current ? kCurrentRow : row % 2 == 0 ? kEvenRow : kOddRow);
    }
}

void ColouredList::FitColumn() {
    const QScrollBar* bar = verticalScrollBar();
    // Before the viewport has a width, the widget's own width less a visible scroll bar stands in.
    setColumnWidth(0, viewport()->width() > 0 ? viewport()->width()
                                              : width() - (bar->isVisible() ? bar->width() : 0));
}

void ColouredList::contextMenuEvent(QContextMenuEvent* event) {
    // The Applications key arrives by its own message.
    if (event->reason() == QContextMenuEvent::Mouse) {
        setFocus(Qt::PopupFocusReason);
        emit MenuRequestedByMouse(event->globalPos());
    }
    // Accepted for the keyboard too, so the event does not travel on to the parent widget.
    event->accept();
}

void ColouredList::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space) SendAppMessage(m_pane, m_spaceMessage);
    if (event->key() == Qt::Key_Menu && m_menuMessage) SendAppMessage(m_pane, *m_menuMessage);
    // The table still gets the key after the message, so its own handling goes on as usual.
    QTableWidget::keyPressEvent(event);
}

void ColouredList::resizeEvent(QResizeEvent* event) {
    QTableWidget::resizeEvent(event);
    FitColumn();
}
