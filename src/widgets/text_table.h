#pragma once
// A table that only shows rows of text under its column headers: what a
// dialog will make, row by row (read-only, selected by rows, each cell on
// one line, the last column taking the room left).

#include <QTableWidget>

class TextTable : public QTableWidget {
  public:
    TextTable(const QString& name, const QStringList& headers, QWidget* parent);

    // Replaces the rows; each row gives one text per column.
    void SetRows(const QList<QStringList>& rows);
};
