/*
 * Shows the rows of m_ranges in m_list and makes one of them the play range. Double-click, Space,
 * the step messages and SelectRange all end in Activate, which sets the current row in m_ranges
 * and then sends the range to the frame. Edits go to m_ranges as well; its Changed signal makes
 * ShowRows rebuild the list. The list's Space and menu messages come back to this widget and are
 * handled in event().
 */
#include "ranges/play_range.h"

#include "base/messages.h"
#include "platform/message_box.h"
#include "widgets/coloured_list.h"

#include <QMenu>
#include <QVBoxLayout>

namespace {
constexpr int kListOrder = 2;
}

CPlayRange::CPlayRange(QWidget* parent)
    : QWidget(parent),
      m_list(new ColouredList(this, WM_APP_RANGE_LIST_SPACE, WM_APP_RANGE_LIST_MENU, this)) {
    m_list->setObjectName(QStringLiteral("RangeListControl"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
    setFocusProxy(m_list);
    m_ranges.SetMessageOwner(this);
    connect(m_list, &ColouredList::MenuRequestedByMouse, this, &CPlayRange::OpenMenu);
    connect(&m_ranges, &RangeList::Changed, this, &CPlayRange::ShowRows);
    connect(m_list, &QTableWidget::cellDoubleClicked, this, [this](int row) { Activate(row); });
}

// Rows are keyed by their record, so that two rows of one name stay apart.
void CPlayRange::ShowRows() {
    QList<ColouredList::Row> rows;
    const QList<rangelist> ranges = m_ranges.Rows();
    for (qsizetype row = 0; row < ranges.size(); ++row)
        rows.append({ranges[row].name, QString::number(m_ranges.IdAt(row))});
    m_list->SetRows(rows);
    m_list->SetCurrentKey(m_ranges.IsLoaded() ? QString::number(m_ranges.CurrentId()) : QString());
}

void CPlayRange::Activate(int row) {
    const QList<rangelist> rows = m_ranges.Rows();
    // Space passes the selected row unchecked, which is negative when nothing is selected; this
    // test makes that a no-op.
    if (row < 0 || row >= rows.size()) return;
    // Copied before SetCurrentRow, so what is sent does not depend on what that call does to the
    // list.
    const rangelist range = rows[row];
    m_ranges.SetCurrentRow(row);
    m_list->scrollToItem(m_list->item(row, 0));
    if (!m_frame) return;
    // Row 0 is "None", which is sent as an empty range.
    if (row == 0) {
        SendSetRange(m_frame, {});
    } else {
        SendSetRange(m_frame, {range.start, range.end});
    }
}

void CPlayRange::SelectRange(const QString& name) {
    const qsizetype row = m_ranges.FindRow(name, Qt::CaseSensitive);
    if (row >= 0) Activate(static_cast<int>(row));
}

void CPlayRange::Step(int step) {
    const qsizetype row = m_ranges.CurrentRow();
    // Without a current row there is nothing to step from: both directions only show a message and
    // the play range stays.
    if (row < 0) {
        if (step < 0) {
            ShowMessage(
                {.owner = this, .text = QStringLiteral("failed"), .caption = ErrorCaption()});
        } else {
            ShowMessage({.owner = this,
                         .text = m_ranges.CurrentRange(),
                         .caption = QStringLiteral("failed")});
        }
        return;
    }
    // At either end the step does nothing: the range playing goes on as it is.
    if (const std::optional<qsizetype> target = SteppedRow(row, step, m_ranges.Rows().size()))
        Activate(static_cast<int>(*target));
}

// The list takes the focus even without a current range, so that Tab never
// stops short of a visible pane.
void CPlayRange::FocusCurrentRange(Qt::FocusReason reason) {
    m_list->FocusRow(static_cast<int>(m_ranges.CurrentRow()), reason);
}

void CPlayRange::OpenMenu(QPoint globalPlace) {
    // Asked before the selection is read, so list order refuses even with no row selected;
    // OpenMenuAtSelectedRow counts on this order. Without a frame the mode is not asked.
    if (m_frame && SendAppMessage(m_frame, WM_APP_GET_PLAY_MODE) == kListOrder) {
        ShowMessage({.owner = this,
                     .text = QStringLiteral("リスト順再生モード時は再生範囲を編集できません")});
        return;
    }
    m_menuRow = m_list->SelectedRow();
    if (m_menuRow < 0) return;
    // The id and the file path are taken before menu.exec, which runs its own event loop: rows may
    // shift or another file may be loaded meanwhile. The id still names the record, and
    // AnswerApplies drops a choice made for another path.
    const RangeId id = m_ranges.IdAt(m_menuRow);
    const QString askedPath = m_ranges.FilePath();
    QMenu menu(this);
    QAction* rename = menu.addAction(QStringLiteral("名前変更"));
    QAction* remove = menu.addAction(QStringLiteral("削除"));
    QAction* editSentence = m_editSentence && id != RangeList::kNoneId
                                ? menu.addAction(QStringLiteral("文の解答を編集"))
                                : nullptr;
    const QAction* chosen = menu.exec(globalPlace);
    if (!chosen || !m_ranges.AnswerApplies(askedPath)) return;
    if (chosen == rename) m_ranges.RenameRange(id);
    if (chosen == remove) m_ranges.DeleteRange(id);
    // Without the entry editSentence is null, which cannot match, since a null `chosen` has
    // already returned.
    if (chosen == editSentence) m_editSentence(id);
}

void CPlayRange::OpenMenuAtSelectedRow() {
    const int row = m_list->SelectedRow();
    if (row < 0) {
        OpenMenu({}); // only the list order refusal can show
        return;
    }
    const QRect label = m_list->visualItemRect(m_list->item(row, 0));
    // Four fifths along the label and halfway down: a label with x 0..99 and y 20..39 gives (79,
    // 29). visualItemRect counts from the viewport, so the viewport must do the mapping.
    const QPoint place((label.left() + label.right()) * 4 / 5, (label.top() + label.bottom()) / 2);
    OpenMenu(m_list->viewport()->mapToGlobal(place));
}

bool CPlayRange::event(QEvent* event) {
    AppMessageEvent* message = AppMessageEvent::From(event);
    if (!message) return QWidget::event(event);
    switch (message->Message()) {
    case WM_APP_RANGE_LIST_SPACE:
        Activate(m_list->SelectedRow());
        return true;
    case WM_APP_PREVIOUS_RANGE:
        Step(-1);
        return true;
    case WM_APP_NEXT_RANGE:
        Step(1);
        return true;
    case WM_APP_RANGE_LIST_MENU:
        OpenMenuAtSelectedRow();
        return true;
    default:
        return QWidget::event(event);
    }
}
