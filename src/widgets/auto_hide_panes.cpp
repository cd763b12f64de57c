/*
 * Moves the content of dock panes between their dock widgets and one shared slide-out panel over
 * the main view. Pin takes the content out of its pane, puts it in the panel's stack and records
 * it in m_pinned; Dock undoes this. In between, SlideOut and SlideIn animate the panel's geometry,
 * driven by tab clicks, hovering, focus changes and a periodic check of the mouse. m_slidOut is
 * the state they share: it is cleared as soon as a slide back begins, while the panel is still
 * visible.
 */
#include "widgets/auto_hide_panes.h"

#include "widgets/edge_tab_strip.h"
#include "widgets/pane_title_bar.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDockWidget>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPropertyAnimation>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

namespace {

constexpr int kSlideMilliseconds = 150;
constexpr int kHoverMilliseconds = 400;
constexpr int kLeaveCheckMilliseconds = 500;
constexpr int kSmallestExtent = 40;
constexpr int kLargestExtent = 4000;

// Takes a plain number because RestoreState passes one read from text. Zero and combinations of
// areas, such as 3 for left and right, are refused.
bool IsEdge(int value) {
    return value == Qt::LeftDockWidgetArea || value == Qt::RightDockWidgetArea ||
           value == Qt::TopDockWidgetArea || value == Qt::BottomDockWidgetArea;
}

} // namespace

AutoHidePanes::AutoHidePanes(QMainWindow& frame, QWidget* view)
    : QObject(&frame), m_frame(frame), m_view(view), m_area(new QWidget), m_panel(new QFrame),
      m_panelCaption(new QLabel), m_panelStack(new QStackedWidget),
      m_slide(new QPropertyAnimation(this)), m_hoverDelay(new QTimer(this)),
      m_leaveCheck(new QTimer(this)) {
    m_area->setObjectName(QStringLiteral("CentralArea"));
    auto* grid = new QGridLayout(m_area);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    const struct {
        Qt::DockWidgetArea edge;
        int row, column;
    } places[] = {{Qt::TopDockWidgetArea, 0, 1},
                  {Qt::LeftDockWidgetArea, 1, 0},
                  {Qt::RightDockWidgetArea, 1, 2},
                  {Qt::BottomDockWidgetArea, 2, 1}};
    // The strips take the middle cells around the view at row 1, column 1, leaving the corners
    // empty. Adding them to the grid also gives them m_area as parent, which owns them from then
    // on.
    for (const auto& place : places) {
        m_strips[place.edge] = new EdgeTabStrip(place.edge);
        grid->addWidget(m_strips[place.edge], place.row, place.column);
    }
    grid->addWidget(view, 1, 1);
    // Only the view's row and column stretch, so the strips stay at their own thickness.
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(1, 1);
    frame.setCentralWidget(m_area);
    m_area->installEventFilter(this);

    // The slide-out panel floats over the view, outside the grid.
    m_panel->setParent(m_area);
    m_panel->setObjectName(QStringLiteral("SlidePanel"));
    m_panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_panel->setAutoFillBackground(true);
    auto* pinBack = new QToolButton;
    pinBack->setObjectName(QStringLiteral("pin"));
    pinBack->setAutoRaise(true);
    // Clicking the pin leaves the keyboard focus where it was, so Dock can still tell whether the
    // panel held it.
    pinBack->setFocusPolicy(Qt::NoFocus);
    pinBack->setIcon(PinIcon(Qt::Horizontal, m_panel->palette()));
    pinBack->setToolTip(QStringLiteral("ドッキング"));
    connect(pinBack, &QToolButton::clicked, this, [this] {
        if (m_slidOut) Dock(m_slidOut);
    });
    auto* header = new QHBoxLayout;
    header->addWidget(m_panelCaption, 1);
    header->addWidget(pinBack);
    auto* column = new QVBoxLayout(m_panel);
    column->setSizeConstraint(QLayout::SetNoConstraint); // the slide squeezes it to nothing
    column->setContentsMargins(2, 2, 2, 2);
    column->addLayout(header);
    column->addWidget(m_panelStack, 1);
    m_panel->hide();
    // Works only while the focus is inside the panel; elsewhere Escape keeps its usual meaning.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), m_panel, nullptr, nullptr,
                                 Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &AutoHidePanes::SlideIn);

    m_slide->setTargetObject(m_panel);
    m_slide->setPropertyName("geometry");
    m_slide->setDuration(kSlideMilliseconds);
    m_slide->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_slide, &QPropertyAnimation::finished, this, &AutoHidePanes::SlideFinished);

    m_hoverDelay->setSingleShot(true);
    m_hoverDelay->setInterval(kHoverMilliseconds);
    // Hovering opens the pane without taking the focus, so typing goes on where it was. The pane
    // may have been opened by a click during the delay, hence the second test.
    connect(m_hoverDelay, &QTimer::timeout, this, [this] {
        if (m_hovered && m_hovered != m_slidOut) SlideOut(m_hovered, false);
    });
    m_leaveCheck->setInterval(kLeaveCheckMilliseconds);
    connect(m_leaveCheck, &QTimer::timeout, this, &AutoHidePanes::SlideInWhenLeft);
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { FocusChanged(now); });
}

void AutoHidePanes::AddPane(QDockWidget* pane) {
    m_panes.append(pane);
    auto* titleBar = new PaneTitleBar(pane);
    pane->setTitleBarWidget(titleBar);
    connect(titleBar, &PaneTitleBar::PinAwayRequested, this, [this, pane] { AutoHide(pane); });
    // Shown by any other route (the frame's context menu, a restored layout): it is docked again.
    connect(pane, &QDockWidget::visibilityChanged, this, [this, pane](bool visible) {
        if (visible && IsAutoHidden(pane)) Dock(pane);
    });
}

// While a pane is pinned away its dock widget is empty, so the content has to come from m_pinned.
QWidget* AutoHidePanes::Content(const QDockWidget* pane) const {
    const auto pinned = m_pinned.constFind(pane);
    return pinned == m_pinned.cend() ? pane->widget() : pinned->content;
}

QWidget* AutoHidePanes::SlidePanel() const {
    return m_panel;
}

QAbstractButton* AutoHidePanes::Tab(const QDockWidget* pane) const {
    const auto pinned = m_pinned.constFind(pane);
    return pinned == m_pinned.cend() ? nullptr : pinned->tab;
}

void AutoHidePanes::AutoHide(QDockWidget* pane) {
    const Qt::DockWidgetArea edge = m_frame.dockWidgetArea(pane);
    // A pane without one of the four areas has no strip to put a tab on. The width or height is
    // read below while the pane is still docked, since Pin hides it.
    if (IsAutoHidden(pane) || pane->isFloating() || !IsEdge(edge)) return;
    Pin(pane, edge, IsSideEdge(edge) ? pane->width() : pane->height());
}

// Also called by RestoreState with an edge and extent from the saved text, so the extent is
// limited here: 10 becomes 40. The edge must already have passed IsEdge, because m_strips has
// entries for those four alone.
void AutoHidePanes::Pin(QDockWidget* pane, Qt::DockWidgetArea edge, int extent) {
    QWidget* content = pane->widget();
    if (!content) return;
    pane->setWidget(nullptr);
    // The stack becomes the content's new parent, so the widget lives on outside its dock widget.
    m_panelStack->addWidget(content);
    EdgeTab* tab = m_strips[edge]->AddTab(pane->windowTitle());
    m_pinned.insert(pane,
                    {edge, std::clamp(extent, kSmallestExtent, kLargestExtent), content, tab});
    pane->hide();
    connect(tab, &QAbstractButton::clicked, this, [this, pane] {
        // A click toggles: it also closes a pane that hovering has already opened.
        if (m_slidOut == pane) {
            SlideIn();
        } else {
            SlideOut(pane, true);
        }
    });
    tab->installEventFilter(this);
}

void AutoHidePanes::Dock(QDockWidget* pane) {
    const auto pinned = m_pinned.constFind(pane);
    if (pinned == m_pinned.cend()) return;
    // A copy, because the entry is erased before its content and tab are used.
    const Pinned away = *pinned;
    if (m_slidOut == pane) {
        // Has to be asked before the panel is hidden, which takes the focus away from anything
        // inside it.
        const bool hadFocus = PanelHoldsFocus();
        // Cleared before the panel hides and the focus moves, so that FocusChanged does not start
        // a slide for a pane that is leaving.
        m_slidOut = nullptr;
        m_slide->stop();
        m_panel->hide();
        m_leaveCheck->stop();
        if (hadFocus) m_view->setFocus();
    }
    if (m_hovered == pane) m_hovered = nullptr;
    // The entry must be gone before show() below: that makes the pane visible, and the handler set
    // in AddPane would call Dock again for a pane still listed.
    m_pinned.erase(pinned);
    m_strips[away.edge]->RemoveTab(away.tab);
    m_panelStack->removeWidget(away.content);
    pane->setWidget(away.content);
    pane->show();
}

// With `out` false the result is a strip of no thickness on the same edge, the start of one slide
// and the end of the other. The extent is limited to the view, so 900 in a view 800 wide gives
// 800.
QRect AutoHidePanes::SlidRect(const Pinned& pinned, bool out) const {
    const QRect view = m_view->geometry();
    const int thickness =
        out ? std::min(pinned.extent, IsSideEdge(pinned.edge) ? view.width() : view.height()) : 0;
    switch (pinned.edge) {
    case Qt::RightDockWidgetArea:
        // right() is the last column inside the view, so 1 is added. A view from 20 to 819 with
        // thickness 200 gives 820 - 200 = 620, ending flush at 819.
        return QRect(view.right() + 1 - thickness, view.top(), thickness, view.height());
    case Qt::TopDockWidgetArea:
        return QRect(view.left(), view.top(), view.width(), thickness);
    case Qt::BottomDockWidgetArea:
        return QRect(view.left(), view.bottom() + 1 - thickness, view.width(), thickness);
    default:
        return QRect(view.left(), view.top(), thickness, view.height());
    }
}

void AutoHidePanes::SlideOut(QDockWidget* pane, bool focus) {
    const auto pinned = m_pinned.constFind(pane);
    if (pinned == m_pinned.cend()) return;
    // For a pane already out, only the focus request below is left to carry out.
    if (m_slidOut != pane) {
        // Changing the panel's page must not count as the learner leaving the panel.
        m_switching = true;
        // One panel serves all panes, so a pane that was out gives way at once, without sliding
        // back.
        if (m_slidOut) m_pinned[m_slidOut].tab->SetActive(false);
        m_slidOut = pane;
        m_panelCaption->setText(pane->windowTitle());
        m_panelStack->setCurrentWidget(pinned->content);
        m_slide->stop();
        // Placed closed at the new pane's edge before it is shown, so it does not flash up at the
        // last pane's position.
        m_panel->setGeometry(SlidRect(*pinned, false));
        m_panel->show();
        m_panel->raise();
        pinned->tab->SetActive(true);
        m_slide->setStartValue(m_panel->geometry());
        m_slide->setEndValue(SlidRect(*pinned, true));
        m_slide->start();
        m_leaveCheck->start();
        m_switching = false;
    }
    if (focus) pinned->content->setFocus(Qt::OtherFocusReason);
}

void AutoHidePanes::SlideIn() {
    if (!m_slidOut) return;
    const Pinned& pinned = m_pinned[m_slidOut];
    pinned.tab->SetActive(false);
    const bool hadFocus = PanelHoldsFocus();
    // Cleared before the focus moves to the view; otherwise the FocusChanged this sets off would
    // call SlideIn a second time.
    m_slidOut = nullptr;
    m_leaveCheck->stop();
    if (hadFocus) m_view->setFocus();
    m_slide->stop();
    // Starts from where the panel is now, so a pane caught halfway out turns back without a jump.
    m_slide->setStartValue(m_panel->geometry());
    m_slide->setEndValue(SlidRect(pinned, false));
    m_slide->start();
}

void AutoHidePanes::SlideFinished() {
    // Runs at the end of slides in both directions; a pane in m_slidOut means the panel has just
    // opened and must stay visible.
    if (!m_slidOut) m_panel->hide();
}

bool AutoHidePanes::PanelHoldsFocus() const {
    const QWidget* focused = QApplication::focusWidget();
    return focused && m_panel->isAncestorOf(focused);
}

void AutoHidePanes::FocusChanged(QWidget* now) {
    // A null `now`, as when another application becomes active, is passed over here. The leave
    // check may still close the panel, as nothing in it holds the focus then.
    if (m_slidOut && !m_switching && now && now != m_panel && !m_panel->isAncestorOf(now))
        SlideIn();
}

void AutoHidePanes::SlideInWhenLeft() {
    // The tab counts as part of the panel, or a pane opened by hovering would close while the
    // mouse still rests on its tab.
    if (!m_slidOut || PanelHoldsFocus() || m_panel->underMouse() ||
        m_pinned[m_slidOut].tab->underMouse())
        return;
    SlideIn();
}

bool AutoHidePanes::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_area && event->type() == QEvent::Resize && m_slidOut) {
        // The view takes its new size after this event; follow it once it has.
        QTimer::singleShot(0, this, [this] {
            // Asked again because the pane may have slid back or been docked before this call
            // runs.
            if (!m_slidOut) return;
            const QRect out = SlidRect(m_pinned[m_slidOut], true);
            if (m_slide->state() == QAbstractAnimation::Running) {
                // Only the target moves, so the running slide goes on to the new size instead of
                // being cut short.
                m_slide->setEndValue(out);
            } else {
                m_panel->setGeometry(out);
            }
        });
    }
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
        for (auto pinned = m_pinned.cbegin(); pinned != m_pinned.cend(); ++pinned) {
            if (pinned->tab != watched) continue;
            // The hash is keyed by const pointers so that const methods can look panes up;
            // SlideOut needs the pane itself, hence the cast.
            m_hovered =
                event->type() == QEvent::Enter ? const_cast<QDockWidget*>(pinned.key()) : nullptr;
            if (m_hovered) {
                m_hoverDelay->start();
            } else {
                // Crossing a tab in less than kHoverMilliseconds therefore opens nothing.
                m_hoverDelay->stop();
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

QByteArray AutoHidePanes::SaveState() const {
    QStringList entries;
    for (QDockWidget* pane : m_panes) {
        const auto pinned = m_pinned.constFind(pane);
        if (pinned == m_pinned.cend()) continue;
        // One entry reads like "files,1,240": object name, edge number, extent. Object names must
        // hold no comma or semicolon, since RestoreState splits at both.
        entries.append(QStringLiteral("%1,%2,%3")
                           .arg(pane->objectName())
                           .arg(int(pinned->edge))
                           .arg(pinned->extent));
    }
    return entries.join(u';').toUtf8();
}

// Needs the panes added with AddPane beforehand, as they are found by object name. Malformed
// entries and unknown names are skipped one by one, and the rest still apply. It only pins panes
// away: one already pinned is left as it is, even if the state does not mention it.
void AutoHidePanes::RestoreState(const QByteArray& state) {
    for (const QString& entry : QString::fromUtf8(state).split(u';', Qt::SkipEmptyParts)) {
        const QStringList fields = entry.split(u',');
        if (fields.size() != 3) continue;
        bool edgeRead = false, extentRead = false;
        const int edge = fields[1].toInt(&edgeRead);
        const int extent = fields[2].toInt(&extentRead);
        if (!edgeRead || !extentRead || !IsEdge(edge)) continue;
        for (QDockWidget* pane : m_panes) {
            if (pane->objectName() == fields[0] && !pane->isFloating() && !IsAutoHidden(pane)) {
                Pin(pane, Qt::DockWidgetArea(edge), extent);
            }
        }
    }
}
