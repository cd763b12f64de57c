#include "playback/video_view.h"

#include "app/messages.h"

#include <QPainter>
#include <QResizeEvent>

CVideoView::CVideoView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(16, 16);
}

void CVideoView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!m_frame) {
        painter.fillRect(rect(), Qt::white);
        return;
    }
    SendAppMessage(m_frame, WM_APP_REPAINT_VIDEO, reinterpret_cast<WPARAM>(&painter));
}

void CVideoView::resizeEvent(QResizeEvent* event) {
    if (m_frame) {
        SendAppMessage(m_frame, WM_APP_VIDEO_RESIZED, static_cast<WPARAM>(event->size().width()),
                       event->size().height());
    }
    QWidget::resizeEvent(event);
}

void PaintVideo(QPainter& painter, const QRect& area, const QImage& picture) {
    if (picture.isNull()) {
        painter.fillRect(area, Qt::white);
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(area, picture);
}
