#pragma once
// The "Video" pane's picture area: the newest picture of the open medium as
// large as the pane allows at its own aspect ratio, centred, with the pane's
// background around it; white when there is none. The media graph
// tells it when a new picture is ready; it asks its source for the picture
// only when it paints.

#include <QImage>
#include <QWidget>

#include <functional>

// Where a picture of `picture`'s size goes in a pane of `pane`'s size: as large
// as fits without changing its shape, centred.
QRect PictureRect(QSize picture, QSize pane);

class CVideoView : public QWidget {
    Q_OBJECT
  public:
    explicit CVideoView(QWidget* parent = nullptr);
    // Where the picture comes from; a null image paints white.
    void SetFrameSource(std::function<QImage()> source) { m_source = std::move(source); }

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    std::function<QImage()> m_source;
};
