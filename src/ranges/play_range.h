#pragma once
// The "RangeList" pane: the named ranges of the open medium under "None", the
// current one on the yellow row. Activating a row (double-click, Space) or
// stepping to the previous / next one (WM_APP+31 / +32 from the main view)
// makes it the play range through WM_APP+7 to the main frame; the steps stop
// at the first and the last named range (see SteppedRow). Its context
// menu renames and deletes ranges, except in list order.

#include "ranges/range_list.h"

#include <QPoint>
#include <QWidget>

#include <functional>

class ColouredList;

class CPlayRange : public QWidget {
    Q_OBJECT
  public:
    explicit CPlayRange(QWidget* parent = nullptr);

    RangeList& Ranges() { return m_ranges; }
    ColouredList* List() const { return m_list; }
    // Where WM_APP+7 and WM_APP+36 go, and where WM_APP+30 goes.
    void SetFrameReceiver(QObject* frame) { m_frame = frame; }
    void SetMainView(QObject* view) { m_ranges.SetMainView(view); }
    // What "文の解答を編集" of the context menu does with the range; the menu
    // has no such entry without it.
    void SetSentenceEditor(std::function<void(RangeId id)> edit) {
        m_editSentence = std::move(edit);
    }

    // Makes the named range `name` the play range, as activating its row does;
    // nothing when there is no such range.
    void SelectRange(const QString& name);
    // Selects the current range's row, when there is one, and gives the list the keyboard focus.
    void FocusCurrentRange(Qt::FocusReason reason);

  protected:
    bool event(QEvent* event) override;

  private:
    void ShowRows();
    void Activate(int row);
    void Step(int step);
    // At a place on the screen; refused in list order.
    void OpenMenu(QPoint globalPlace);
    void OpenMenuAtSelectedRow();

    RangeList m_ranges;
    ColouredList* m_list;
    QObject* m_frame = nullptr;
    int m_menuRow = -1;
    std::function<void(RangeId id)> m_editSentence;
};
