#pragma once
// The title bar of a dockable pane: its caption and the buttons to pin it
// away to its edge, to float it and to close it. Presses on the caption fall
// through to the pane, so it still drags, docks and floats as usual.

#include <QIcon>
#include <QWidget>

class QDockWidget;
class QToolButton;

class PaneTitleBar : public QWidget {
    Q_OBJECT
  public:
    explicit PaneTitleBar(QDockWidget* pane);

    QToolButton* PinButton() const { return m_pin; }

  signals:
    void PinAwayRequested();

  private:
    QToolButton* m_pin;
};

// A drawn push-pin: upright while the pane is docked, lying down on a slid-out pane.
QIcon PinIcon(Qt::Orientation needle, const QPalette& palette);
