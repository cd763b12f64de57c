#pragma once
// Panes pinned away from their dock. A pinned-away pane leaves a tab on the
// edge of the main view where it was docked; the tab slides the pane out over
// the view, and the pane slides back once the learner works elsewhere.
//
//   docked --pin--> tab on its edge --click or hover--> slid out over the view
//     ^                   ^                                  |
//     +--- pin back ------+--- focus or mouse elsewhere -----+

#include <QHash>
#include <QObject>
#include <QRect>

class EdgeTab;
class EdgeTabStrip;
class QAbstractButton;
class QDockWidget;
class QFrame;
class QLabel;
class QMainWindow;
class QPropertyAnimation;
class QStackedWidget;
class QTimer;
class QWidget;

class AutoHidePanes : public QObject {
    Q_OBJECT
  public:
    // Builds the frame's central area: the view with a tab strip along each edge.
    AutoHidePanes(QMainWindow& frame, QWidget* view);

    // Gives a pane of the frame its title bar with the pin button.
    void AddPane(QDockWidget* pane);

    bool IsAutoHidden(const QDockWidget* pane) const { return m_pinned.contains(pane); }
    // The pane's own widget, wherever it is shown now.
    QWidget* Content(const QDockWidget* pane) const;
    // A docked pane becomes a tab on the edge it is docked at; a floating pane stays as it is.
    void AutoHide(QDockWidget* pane);
    // A pinned-away pane goes back to its place in the dock.
    void Dock(QDockWidget* pane);

    // Slides a pinned-away pane out over the view, giving it the keyboard focus when `focus`.
    void SlideOut(QDockWidget* pane, bool focus);
    void SlideIn();
    // The pane that is slid out or on its way out, or null.
    QDockWidget* SlidOutPane() const { return m_slidOut; }
    QWidget* SlidePanel() const;
    QAbstractButton* Tab(const QDockWidget* pane) const;

    // Which panes are pinned away, at which edge and how wide, for the saved layout.
    QByteArray SaveState() const;
    void RestoreState(const QByteArray& state);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Pinned {
        Qt::DockWidgetArea edge;
        int extent; // the pane's size across its edge
        QWidget* content;
        EdgeTab* tab;
    };

    void Pin(QDockWidget* pane, Qt::DockWidgetArea edge, int extent);
    QRect SlidRect(const Pinned& pinned, bool out) const;
    bool PanelHoldsFocus() const;
    void FocusChanged(QWidget* now);
    void SlideInWhenLeft();
    void SlideFinished();

    QMainWindow& m_frame;
    QWidget* m_view;
    QWidget* m_area;
    QHash<Qt::DockWidgetArea, EdgeTabStrip*> m_strips;
    QList<QDockWidget*> m_panes;
    QHash<const QDockWidget*, Pinned> m_pinned;

    QFrame* m_panel;
    QLabel* m_panelCaption;
    QStackedWidget* m_panelStack;
    QPropertyAnimation* m_slide;
    QTimer* m_hoverDelay;
    QTimer* m_leaveCheck;
    QDockWidget* m_hovered = nullptr;
    QDockWidget* m_slidOut = nullptr;
    bool m_switching = false;
};
