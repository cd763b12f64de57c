#pragma once
// The list control of the list panes: one column of names without a header,
// whole rows selected, grid lines, rows in alternating pink shades and the
// yellow row of the current item, which follows its key (a path, a name)
// through every change of the rows. Space and the Applications key are
// reported to the pane by message; both keys then do what they do in a list.
// A right click gives the list the focus and asks for the pane's menu.

#include "base/messages.h"

#include <QTableWidget>

#include <optional>

class ColouredList : public QTableWidget {
    Q_OBJECT
  public:
    // `spaceMessage` (and `menuMessage`, when given) go to `pane`.
    ColouredList(QObject* pane, AppMessage spaceMessage, std::optional<AppMessage> menuMessage,
                 QWidget* parent = nullptr);

    struct Row {
        QString text;
        QString key;
    };
    void SetRows(const QList<Row>& rows);
    // The row whose key is `key` is drawn yellow; none when no row has it.
    void SetCurrentKey(const QString& key);
    const QString& CurrentKey() const { return m_currentKey; }
    QString KeyAt(int row) const;
    int RowOf(const QString& key) const;
    // The selected row, or -1.
    int SelectedRow() const;
    // Selects `row` (none when it is -1), shows it, and gives the list the
    // keyboard focus, activating its window (a floating pane's, say).
    void FocusRow(int row, Qt::FocusReason reason);

  signals:
    void MenuRequestedByMouse(QPoint globalPlace);

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void Recolour();
    void FitColumn();

    QObject* m_pane;
    AppMessage m_spaceMessage;
    std::optional<AppMessage> m_menuMessage;
    QString m_currentKey;
};
