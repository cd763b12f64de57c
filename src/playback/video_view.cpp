/*
 * Each kVideoFrameReady event only schedules a repaint, and paintEvent fetches the picture from
 * m_source, so several events before one paint cost a single fetch.
 */
#include "playback/video_view.h"

#include "platform/media_graph.h"

#include <QPainter>

CVideoView::CVideoView(QWidget* parent) : QWidget(parent) {
    // Qt no longer clears the background, so paintEvent has to fill the whole pane itself.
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
    const QRect place = PictureRect(picture.size(), size());
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(place, picture);
}

QRect PictureRect(QSize picture, QSize pane) {
    // A 640 x 480 picture in a 400 x 400 pane becomes 400 x 300 at (0, 50).
    const QSize fitted = picture.scaled(pane, Qt::KeepAspectRatio);
    return QRect(QPoint((pane.width() - fitted.width()) / 2, (pane.height() - fitted.height()) / 2),
                 fitted);
}
