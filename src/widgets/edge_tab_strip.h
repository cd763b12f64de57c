#pragma once
// The tabs that pinned-away panes leave on the edges of the main view.

#include <QAbstractButton>

class QBoxLayout;

inline bool IsSideEdge(Qt::DockWidgetArea edge) {
    return edge == Qt::LeftDockWidgetArea || edge == Qt::RightDockWidgetArea;
}

// A pinned-away pane's tab; on the left and right edges its caption reads downwards.
class EdgeTab : public QAbstractButton {
  public:
    EdgeTab(const QString& caption, bool upright);
    // Marks the tab of the pane that is slid out.
    void SetActive(bool active);
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    bool m_upright;
    bool m_active = false;
};

// The tabs along one edge; it takes no room while it holds none.
class EdgeTabStrip : public QWidget {
  public:
    explicit EdgeTabStrip(Qt::DockWidgetArea edge);
    EdgeTab* AddTab(const QString& caption);
    void RemoveTab(EdgeTab* tab);

  private:
    Qt::DockWidgetArea m_edge;
    QBoxLayout* m_row;
};
