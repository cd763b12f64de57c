#pragma once
// The file volume, effect volume and speed sliders, the part of the main
// toolbar to the right of its buttons. The frame adds this widget to the
// toolbar after the buttons and hands it the two receivers; every move of a
// drag is passed on at once:
//
//   file volume knob --WM_APP+23 (attenuation 0..50)--> frame
//   speed knob       --WM_APP+25 (position 0..45; 15 on a right-click)--> frame
//   effect knob      --WM_APP+24 (attenuation 0..50)--> view
//
// Widget x 0 is toolbar x SpeedVolumeSliders::kOrigin, where the sliders'
// geometry is laid out; y is the same in both. Presses, moves and releases
// the sliders do not take are ignored, so they reach the toolbar.

#include "playback/speed_volume_sliders.h"

#include <QFont>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <array>

class CToolSliders : public QWidget {
    Q_OBJECT
  public:
    // Reads the stored volumes and the speed change flag.
    explicit CToolSliders(QWidget* parent = nullptr);

    // WM_APP+23 and WM_APP+25 go to the frame, WM_APP+24 to the view; nothing
    // is sent before they are set.
    void SetFrameReceiver(QObject* frame) { m_frame = frame; }
    void SetViewReceiver(QObject* view) { m_view = view; }

    // Stores the two volume positions; the frame calls it when it closes.
    void SaveSliderSettings() const { m_sliders.SaveSettings(); }
    // The speed keeps its position; only its look and whether it can be moved change.
    void SetSpeedChangeEnabled(bool enabled);

    const SpeedVolumeSliders& Sliders() const { return m_sliders; }
    // The speed keys: moves the speed knob `step` positions and passes the
    // speed on as a drag does; nothing while speed change is off.
    void StepSpeed(int step);
    // See SpeedVolumeSliders::ShowRate.
    void ShowRate(std::optional<double> rate);

    QSize sizeHint() const override;

  protected:
    // Pointing at the speed tells the speed in force, or how to turn speed change on.
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    static int SliderX(const QMouseEvent* event);
    void Send(const SliderMessage& message);
    void DrawKnob(QPainter& painter, Slider slider, int image) const;
    const QImage& Knob(int image) const;

    SpeedVolumeSliders m_sliders;
    QPointer<QObject> m_frame;
    QPointer<QObject> m_view;
    QFont m_labelFont;
    QFont m_scaleFont;
    // Images 441..445 at knob size; a null image is simply not drawn.
    std::array<QImage, 5> m_knobs;
};
