#pragma once

#include <QWidget>

// The "Video" pane's picture area. The main frame paints the picture into it
// (WM_APP+29) and hears of every resize (WM_APP+26).
class CVideoView : public QWidget {
    Q_OBJECT
public:
    explicit CVideoView(QWidget* parent = nullptr);
    void SetFrameReceiver(QObject* frame) { m_frame = frame; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QObject* m_frame = nullptr;
};

class QPainter;
class QImage;
// Fills `area` with `picture` stretched over all of it, or white when there is none.
void PaintVideo(QPainter& painter, const QRect& area, const QImage& picture);
