/*
 * Remembers each pane's extent across its edge and asks the frame's layout for it again after a
 * resize. The event filter records sizes changed while the frame keeps its own, and FrameResized
 * compares them with what the layout left. m_frameSize links the two: until FrameResized stores
 * the new size, pane resizes are taken for the layout's and ignored. Extents requested for a share
 * go through m_sharedExtents, so that the filter does not record them as chosen by hand.
 */
#include "widgets/pane_extents.h"

#include <QDockWidget>
#include <QEvent>
#include <QMainWindow>

#include <algorithm>

PaneExtents::PaneExtents(QMainWindow& frame) : QObject(&frame), m_frame(frame) {}

void PaneExtents::AddPane(QDockWidget* pane) {
    pane->installEventFilter(this);
    m_panes.append(pane);
}

// Takes effect only for a pane also given to AddPane, since FrameResized walks m_panes.
void PaneExtents::SetLeastShare(QDockWidget* pane, Share share) {
    m_shares.insert(pane, share);
}

Qt::Orientation PaneExtents::AcrossEdge(const QDockWidget* pane) const {
    const Qt::DockWidgetArea area = m_frame.dockWidgetArea(const_cast<QDockWidget*>(pane));
    // A pane in no dock area counts as horizontal here, so callers that act on the answer check
    // IsDocked first.
    return area == Qt::TopDockWidgetArea || area == Qt::BottomDockWidgetArea ? Qt::Vertical
                                                                             : Qt::Horizontal;
}

int PaneExtents::Extent(const QDockWidget* pane) const {
    return AcrossEdge(pane) == Qt::Horizontal ? pane->width() : pane->height();
}

bool PaneExtents::IsDocked(const QDockWidget* pane) const {
    // Visibility is asked relative to the frame, so a pane still counts while the frame itself is
    // hidden.
    return pane->isVisibleTo(&m_frame) && !pane->isFloating();
}

bool PaneExtents::IsViewSqueezed(Qt::Orientation orientation) const {
    const QWidget* view = m_frame.centralWidget();
    const QSize smallest = view->minimumSize().expandedTo(view->minimumSizeHint());
    return orientation == Qt::Horizontal ? view->width() <= smallest.width()
                                         : view->height() <= smallest.height();
}

void PaneExtents::Remember(QDockWidget* pane) {
    // With the view at its minimum, the pane's size may be a squeezed one, and storing it would
    // lose the size to go back to.
    if (IsDocked(pane) && !IsViewSqueezed(AcrossEdge(pane))) m_extents[pane] = Extent(pane);
}

bool PaneExtents::eventFilter(QObject* watched, QEvent* event) {
    // A pane resized while the frame keeps its size: the learner moved a
    // splitter or docked the pane elsewhere. Resizes that follow the frame's
    // own are the layout's, not the learner's.
    if (event->type() == QEvent::Resize && m_frame.size() == m_frameSize) {
        auto* pane = static_cast<QDockWidget*>(watched);
        const auto shared = m_sharedExtents.constFind(pane);
        // This resize is the answer to a request from FrameResized. The entry is used up, so a
        // later change to the same extent is remembered as usual.
        if (shared != m_sharedExtents.cend() && *shared == Extent(pane)) {
            m_sharedExtents.erase(shared);
        } else {
            Remember(pane);
        }
    }
    return QObject::eventFilter(watched, event);
}

int PaneExtents::FrameExtent(Qt::Orientation orientation) const {
    return orientation == Qt::Horizontal ? m_frame.width() : m_frame.height();
}

void PaneExtents::FrameResized() {
    // m_frameSize starts out invalid, which marks the first call.
    const bool firstLayout = !m_frameSize.isValid();
    m_frameSize = m_frame.size();
    // Grouped by orientation because resizeDocks takes one orientation for all the panes of a
    // call.
    QHash<Qt::Orientation, QList<QDockWidget*>> squeezed;
    QHash<Qt::Orientation, QList<int>> extents;
    struct Growth {
        QDockWidget* pane;
        Qt::Orientation along;
        int extent;
    };
    QList<Growth> growing;
    for (QDockWidget* pane : std::as_const(m_panes)) {
        const auto remembered = m_extents.constFind(pane);
        if (remembered == m_extents.cend()) {
            // Nothing to restore yet: the present extent becomes the remembered one, or the pane
            // waits for a later call if it is hidden, floating or the view is squeezed.
            Remember(pane);
        } else if (const auto share = m_shares.constFind(pane);
                   IsDocked(pane) && share != m_shares.cend() && !firstLayout) {
            const Qt::Orientation across = AcrossEdge(pane);
            // With a share of 0.4 and a remembered 300, a frame 1000 wide gives 400, and one 600
            // wide gives 300 rather than 240.
            const int extent = std::max(*remembered, qRound(share->across * FrameExtent(across)));
            if (extent != Extent(pane)) {
                // Noted before resizeDocks is called, so the filter can recognise the resize that
                // follows.
                m_sharedExtents.insert(pane, extent);
                squeezed[across].append(pane);
                extents[across].append(extent);
            }
            // Along the edge the pane only grows.
            const Qt::Orientation along = across == Qt::Horizontal ? Qt::Vertical : Qt::Horizontal;
            const int alongExtent = qRound(share->along * FrameExtent(along));
            if (ExtentAlong(pane, along) < alongExtent) growing.append({pane, along, alongExtent});
        } else if (IsDocked(pane) && Extent(pane) < *remembered) {
            // Without a share to apply, a pane is only ever brought back up to its remembered
            // extent; a larger one is left alone.
            squeezed[AcrossEdge(pane)].append(pane);
            extents[AcrossEdge(pane)].append(*remembered);
        }
    }
    for (const Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
        if (!squeezed[orientation].isEmpty())
            m_frame.resizeDocks(squeezed[orientation], extents[orientation], orientation);
    }
    for (const Growth& growth : std::as_const(growing))
        GrowAlong(growth.pane, growth.along, growth.extent);
}

int PaneExtents::ExtentAlong(const QDockWidget* pane, Qt::Orientation along) {
    return along == Qt::Horizontal ? pane->width() : pane->height();
}

// The layout spreads any change of one pane's size over all the panes in line
// with it, that one included; so the room is taken from the others here, each
// in proportion to its size.
void PaneExtents::GrowAlong(QDockWidget* pane, Qt::Orientation along, int extent) {
    const auto acrossSpan = [along](const QDockWidget* dock) {
        const QRect place = dock->geometry();
        return along == Qt::Vertical ? std::pair(place.left(), place.right())
                                     : std::pair(place.top(), place.bottom());
    };
    const auto [first, last] = acrossSpan(pane);
    QList<QDockWidget*> line{pane};
    int othersExtent = 0;
    for (QDockWidget* other : std::as_const(m_panes)) {
        if (other == pane || !IsDocked(other) ||
            m_frame.dockWidgetArea(other) != m_frame.dockWidgetArea(pane))
            continue;
        const auto [otherFirst, otherLast] = acrossSpan(other);
        // The spans do not overlap, so the other pane stands beside this one and has no room to
        // give along the edge. The ends are inclusive: 0 to 199 and 200 to 399 do not meet.
        if (otherFirst > last || otherLast < first) continue;
        line.append(other);
        othersExtent += ExtentAlong(other, along);
    }
    const int taken = extent - ExtentAlong(pane, along);
    QList<int> extents{extent};
    for (qsizetype index = 1; index < line.size(); ++index) {
        const int own = ExtentAlong(line[index], along);
        // Growing from 200 to 300 takes 100: neighbours of 300 and 100 become 225 and 75, and the
        // line still adds up to 600. The outer bound keeps each neighbour at 1 or more, the inner
        // one avoids dividing by zero.
        extents.append(std::max(1, own - taken * own / std::max(1, othersExtent)));
    }
    m_frame.resizeDocks(line, extents, along);
}
