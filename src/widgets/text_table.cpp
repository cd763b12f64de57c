/*
 * Sets up a read-only table once in the constructor; SetRows then refills it with new items and
 * fits the columns to the new texts.
 */
#include "widgets/text_table.h"

#include <QHeaderView>

TextTable::TextTable(const QString& name, const QStringList& headers, QWidget* parent)
    : QTableWidget(0, static_cast<int>(headers.size()), parent) {
    setObjectName(name);
    setHorizontalHeaderLabels(headers);
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setWordWrap(false);
}

void TextTable::SetRows(const QList<QStringList>& rows) {
    // Painting is held back so that the half-filled table is not shown.
    setUpdatesEnabled(false);
    setRowCount(static_cast<int>(rows.size()));
    for (int row = 0; row < rowCount(); ++row) {
        for (int column = 0; column < columnCount(); ++column)
            setItem(row, column, new QTableWidgetItem(rows[row].value(column)));
    }
    resizeColumnsToContents();
    setUpdatesEnabled(true);
}
