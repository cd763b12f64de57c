#pragma once
// Keeps the size that each docked pane has across its edge. A frame made
// smaller squeezes the view down to its minimum first and only then the
// panes; made larger again, the panes get their sizes back before the view
// grows, instead of staying squeezed.

#include <QHash>
#include <QList>
#include <QObject>
#include <QSize>

class QDockWidget;
class QMainWindow;

class PaneExtents : public QObject {
    Q_OBJECT
  public:
    explicit PaneExtents(QMainWindow& frame);

    void AddPane(QDockWidget* pane);
    // Gives squeezed panes their sizes back; call after the frame was resized.
    void FrameResized();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    Qt::Orientation AcrossEdge(const QDockWidget* pane) const;
    int Extent(const QDockWidget* pane) const;
    bool IsDocked(const QDockWidget* pane) const;
    // The central area has no room to give: the panes are the ones that gave way.
    bool IsViewSqueezed(Qt::Orientation orientation) const;
    void Remember(QDockWidget* pane);

    QMainWindow& m_frame;
    QList<QDockWidget*> m_panes;
    QHash<QDockWidget*, int> m_extents;
    // The frame's size when it was last laid out.
    QSize m_frameSize;
};
