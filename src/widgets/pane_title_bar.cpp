/*
 * Lays out a pane's icon, caption and three buttons in one row and ties them to the pane by
 * signals. Icon and caption are filled in once from the pane and then follow its change signals.
 * Floating and closing act on the pane directly, while pinning is only announced through
 * PinAwayRequested, for whoever manages the edges to carry out.
 */
#include "widgets/pane_title_bar.h"

#include <QDockWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QToolButton>

namespace {

constexpr int kIconSide = 12;
constexpr int kPaneIconSide = 16;

QToolButton* MakeTitleButton(QWidget* parent, const QIcon& icon, const QString& toolTip,
                             const QString& name) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    // A click on the button leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    button->setIcon(icon);
    button->setIconSize(QSize(kIconSide, kIconSide));
    button->setToolTip(toolTip);
    return button;
}

} // namespace

QIcon PinIcon(Qt::Orientation needle, const QPalette& palette) {
    QPixmap pin(16, 16);
    // A new pixmap's contents are undefined until filled.
    pin.fill(Qt::transparent);
    QPainter painter(&pin);
    painter.setRenderHint(QPainter::Antialiasing);
    if (needle == Qt::Horizontal) {
        // The pin is drawn upright below either way. Here a point (x, y) lands at (16 - y, x), so
        // the needle's tip moves from (8, 15) to (1, 8) and points left.
        painter.translate(16, 0);
        painter.rotate(90);
    }
    const QColor ink = palette.color(QPalette::WindowText);
    painter.setPen(QPen(ink, 1.2));
    painter.setBrush(palette.color(QPalette::Button));
    painter.drawRect(QRectF(5, 1.5, 6, 7));              // the head
    painter.drawLine(QPointF(3, 8.5), QPointF(13, 8.5)); // the collar
    painter.drawLine(QPointF(8, 8.5), QPointF(8, 15));   // the needle
    return QIcon(pin);
}

PaneTitleBar::PaneTitleBar(QDockWidget* pane) : QWidget(pane) {
    auto* icon = new QLabel(this);
    const auto showIcon = [icon, pane] {
        icon->setPixmap(pane->windowIcon().pixmap(kPaneIconSide, kPaneIconSide));
    };
    showIcon();
    // With the label as context, the connection ends when the label is destroyed, so the lambda
    // cannot run on a dead pointer.
    connect(pane, &QWidget::windowIconChanged, icon, showIcon);
    auto* caption = new QLabel(pane->windowTitle(), this);
    connect(pane, &QDockWidget::windowTitleChanged, caption, &QLabel::setText);
    m_pin = MakeTitleButton(this, PinIcon(Qt::Vertical, palette()), QStringLiteral("自動的に隠す"),
                            QStringLiteral("pin"));
    QToolButton* floatButton =
        MakeTitleButton(this, style()->standardIcon(QStyle::SP_TitleBarNormalButton),
                        QStringLiteral("フロート"), QStringLiteral("float"));
    QToolButton* closeButton =
        MakeTitleButton(this, style()->standardIcon(QStyle::SP_TitleBarCloseButton),
                        QStringLiteral("閉じる"), QStringLiteral("close"));
    connect(m_pin, &QToolButton::clicked, this, &PaneTitleBar::PinAwayRequested);
    // Reads the state at the click, so the same button floats a docked pane and docks a floating
    // one.
    connect(floatButton, &QToolButton::clicked, pane,
            [pane] { pane->setFloating(!pane->isFloating()); });
    connect(closeButton, &QToolButton::clicked, pane, &QDockWidget::close);
    // Only a docked pane has an edge to pin away to.
    connect(pane, &QDockWidget::topLevelChanged, m_pin,
            [this](bool floating) { m_pin->setEnabled(!floating); });

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 1, 1, 1);
    row->setSpacing(0);
    row->addWidget(icon);
    row->addSpacing(4);
    // The caption alone stretches, which keeps the buttons at the far end.
    row->addWidget(caption, 1);
    for (QToolButton* button : {m_pin, floatButton, closeButton})
        row->addWidget(button);
}
