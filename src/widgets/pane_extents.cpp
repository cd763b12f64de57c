#include "widgets/pane_extents.h"

#include <QDockWidget>
#include <QEvent>
#include <QMainWindow>

PaneExtents::PaneExtents(QMainWindow& frame) : QObject(&frame), m_frame(frame) {}

void PaneExtents::AddPane(QDockWidget* pane) {
    pane->installEventFilter(this);
    m_panes.append(pane);
}

Qt::Orientation PaneExtents::AcrossEdge(const QDockWidget* pane) const {
    const Qt::DockWidgetArea area = m_frame.dockWidgetArea(const_cast<QDockWidget*>(pane));
    return area == Qt::TopDockWidgetArea || area == Qt::BottomDockWidgetArea ? Qt::Vertical
                                                                             : Qt::Horizontal;
}

int PaneExtents::Extent(const QDockWidget* pane) const {
    return AcrossEdge(pane) == Qt::Horizontal ? pane->width() : pane->height();
}

bool PaneExtents::IsDocked(const QDockWidget* pane) const {
    return pane->isVisibleTo(&m_frame) && !pane->isFloating();
}

bool PaneExtents::IsViewSqueezed(Qt::Orientation orientation) const {
    const QWidget* view = m_frame.centralWidget();
    const QSize smallest = view->minimumSize().expandedTo(view->minimumSizeHint());
    return orientation == Qt::Horizontal ? view->width() <= smallest.width()
                                         : view->height() <= smallest.height();
}

void PaneExtents::Remember(QDockWidget* pane) {
    if (IsDocked(pane) && !IsViewSqueezed(AcrossEdge(pane))) m_extents[pane] = Extent(pane);
}

bool PaneExtents::eventFilter(QObject* watched, QEvent* event) {
    // A pane resized while the frame keeps its size: the learner moved a
    // splitter or docked the pane elsewhere. Resizes that follow the frame's
    // own are the layout's, not the learner's.
    if (event->type() == QEvent::Resize && m_frame.size() == m_frameSize)
        Remember(static_cast<QDockWidget*>(watched));
    return QObject::eventFilter(watched, event);
}

void PaneExtents::FrameResized() {
    m_frameSize = m_frame.size();
    QHash<Qt::Orientation, QList<QDockWidget*>> squeezed;
    QHash<Qt::Orientation, QList<int>> extents;
    for (QDockWidget* pane : std::as_const(m_panes)) {
        const auto remembered = m_extents.constFind(pane);
        if (remembered == m_extents.cend()) {
            Remember(pane);
        } else if (IsDocked(pane) && Extent(pane) < *remembered) {
            squeezed[AcrossEdge(pane)].append(pane);
            extents[AcrossEdge(pane)].append(*remembered);
        }
    }
    for (const Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
        if (!squeezed[orientation].isEmpty())
            m_frame.resizeDocks(squeezed[orientation], extents[orientation], orientation);
    }
}
