#pragma once
// Keeps the size that each docked pane has across its edge. A frame made
// smaller squeezes the view down to its minimum first and only then the
// panes; made larger again, the panes get their sizes back before the view
// grows, instead of staying squeezed.
//
// A pane given a share (the Video pane) also follows the frame: after the
// frame is resized it spans at least a share of the frame across its edge,
// and never less than the size the learner gave it, and at least another
// share along its edge, beside the panes docked with it. The first layout, the
// one a saved layout comes back in, is left as it is.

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
    struct Share {
        // Of the frame's width for a pane docked left or right, of its height
        // for one docked at the top or the bottom.
        double across = 0;
        // Of the frame's other dimension.
        double along = 0;
    };
    // What `pane` spans at least once the frame is resized.
    void SetLeastShare(QDockWidget* pane, Share share);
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
    int FrameExtent(Qt::Orientation orientation) const;
    static int ExtentAlong(const QDockWidget* pane, Qt::Orientation along);
    void GrowAlong(QDockWidget* pane, Qt::Orientation along, int extent);

    QMainWindow& m_frame;
    QList<QDockWidget*> m_panes;
    QHash<QDockWidget*, int> m_extents;
    QHash<QDockWidget*, Share> m_shares;
    // Extents asked of the layout for a share: not the learner's to remember.
    QHash<QDockWidget*, int> m_sharedExtents;
    // The frame's size when it was last laid out.
    QSize m_frameSize;
};
