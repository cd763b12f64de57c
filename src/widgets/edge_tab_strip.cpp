/*
 * Builds a strip of buttons that shows itself when a tab is added and hides once the last is
 * removed. The edge fixes both the strip's direction and whether its tabs turn their captions.
 * Tabs sit before a permanent stretch, which counts as one item of the layout.
 */
#include "widgets/edge_tab_strip.h"

#include <QBoxLayout>
#include <QPainter>

namespace {

constexpr int kTabPadding = 8;

} // namespace

EdgeTab::EdgeTab(const QString& caption, bool upright) : m_upright(upright) {
    setText(caption);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
}

void EdgeTab::SetActive(bool active) {
    m_active = active;
    update();
}

QSize EdgeTab::sizeHint() const {
    const QSize along(fontMetrics().horizontalAdvance(text()) + 2 * kTabPadding,
                      fontMetrics().height() + 8);
    return m_upright ? along.transposed() : along;
}

void EdgeTab::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Mid));
    painter.setBrush(
        palette().color(m_active || underMouse() ? QPalette::Light : QPalette::Button));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    QRect captionRect = rect();
    if (m_upright) {
        // A caption point (x, y) lands at (width - y, x), so the text runs down the tab; the
        // caption's rectangle swaps width and height to match.
        painter.translate(width(), 0);
        painter.rotate(90);
        captionRect = QRect(0, 0, height(), width());
    }
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.drawText(captionRect, Qt::AlignCenter, text());
}

EdgeTabStrip::EdgeTabStrip(Qt::DockWidgetArea edge)
    : m_edge(edge),
      m_row(new QBoxLayout(IsSideEdge(edge) ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight,
                           this)) {
    m_row->setContentsMargins(1, 1, 1, 1);
    m_row->setSpacing(2);
    m_row->addStretch();
    hide();
}

EdgeTab* EdgeTabStrip::AddTab(const QString& caption) {
    auto* tab = new EdgeTab(caption, IsSideEdge(m_edge));
    m_row->insertWidget(m_row->count() - 1, tab);
    show();
    return tab;
}

void EdgeTabStrip::RemoveTab(EdgeTab* tab) {
    // Deletion also takes the tab out of the layout, so the count below no longer includes it; the
    // caller's pointer is dead afterwards.
    delete tab;
    setVisible(m_row->count() > 1); // the stretch is always there
}
