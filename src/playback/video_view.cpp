#include "playback/video_view.h"

#include "platform/media_graph.h"

#include <QPainter>

CVideoView::CVideoView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(16, 16);
}

bool CVideoView::event(QEvent* event) {
    if (event->type() == kVideoFrameReady) {
        update();
        return true;
    }
    return QWidget::event(event);
}

void CVideoView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QImage picture = m_source ? m_source() : QImage();
    if (picture.isNull()) {
        painter.fillRect(rect(), Qt::white);
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect(), picture);
}
