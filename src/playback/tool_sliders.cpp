/*
 * Paints the three sliders and turns Qt's mouse, tooltip and context menu events into calls on
 * m_sliders, which keeps the positions and the drag state. Incoming x is shifted from widget to
 * toolbar coordinates before m_sliders sees it, and drawing shifts it back with X(). A call that
 * moves a knob may hand back a message; the widget then repaints and passes it to Send, which
 * picks the receiver. A move or right press that yields no message is left unaccepted, so Qt
 * offers it to the parent.
 */
#include "playback/tool_sliders.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

// The resources live in a static library; the linker keeps them only when named.
static void InitSliderResources() {
    // Q_INIT_RESOURCE cannot be used inside a namespace, so this helper has to stay outside the
    // unnamed one below.
    Q_INIT_RESOURCE(sliders);
}

namespace {

using S = SpeedVolumeSliders;

constexpr QColor kDisabledGrey{128, 128, 128};
// An image number minus this is its index in m_knobs: 441 gives 0, 445 gives 4.
constexpr int kFirstImage = S::kFileVolumeImage;

// Drawing is laid out in toolbar x; the widget starts at S::kOrigin.
constexpr int X(int toolbarX) {
    return toolbarX - S::kOrigin;
}

// Sized in pixels, not points, so that the text keeps to the fixed pixel layout on screens of any
// resolution.
QFont SliderFont(int pixelSize) {
    QFont font(QStringLiteral("ＭＳ ゴシック"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Normal);
    return font;
}

QImage LoadKnob(int number) {
    QImage image(QStringLiteral(":/png/%1.png").arg(number));
    if (image.isNull()) return image;
    return image.scaled(S::kKnobSize, S::kKnobSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Text placed by the top left of its line, as the layout gives it.
void DrawTextAt(QPainter& painter, int toolbarX, int y, const QString& text) {
    painter.drawText(QRect(X(toolbarX), y, 100, 30), Qt::AlignLeft | Qt::AlignTop, text);
}

// A sunken groove 50 x 2: shadow along the top and left, highlight along the bottom and right.
void DrawGroove(QPainter& painter, int toolbarLeft, const QPalette& palette) {
    const int left = X(toolbarLeft), top = 12, width = 50, height = 2;
    const QColor shadow = palette.color(QPalette::Dark);
    const QColor highlight = palette.color(QPalette::Light);
    // The top shadow stops one pixel short, leaving the right corner to the highlight. For toolbar
    // x 295 the shadow covers widget x 35..83 and the highlight column is 84.
    painter.fillRect(left, top, width - 1, 1, shadow);
    painter.fillRect(left, top, 1, height - 1, shadow);
    painter.fillRect(left + width - 1, top, 1, height, highlight);
    painter.fillRect(left, top + height - 1, width, 1, highlight);
}

} // namespace

CToolSliders::CToolSliders(QWidget* parent)
    : QWidget(parent), m_labelFont(SliderFont(10)), m_scaleFont(SliderFont(6)) {
    // Must come before the LoadKnob calls, which read from these resources.
    InitSliderResources();
    setObjectName(QStringLiteral("ToolSliders"));
    setFixedSize(sizeHint());
    m_sliders.LoadSettings();
    for (int i = 0; i < int(m_knobs.size()); ++i)
        m_knobs[i] = LoadKnob(kFirstImage + i);
}

QSize CToolSliders::sizeHint() const {
    return {S::kWidth, S::kHeight};
}

void CToolSliders::SetSpeedChangeEnabled(bool enabled) {
    m_sliders.SetSpeedChangeEnabled(enabled);
    update();
}

const QImage& CToolSliders::Knob(int image) const {
    // The index is not checked, so `image` must lie in 441..445.
    return m_knobs[image - kFirstImage];
}

void CToolSliders::DrawKnob(QPainter& painter, Slider slider, int image) const {
    const QImage& knob = Knob(image);
    if (knob.isNull()) return;
    // With the file volume at 50 the left edge is toolbar x 340, drawn at widget x 80; the knob's
    // centre is then 345, the end of its track.
    painter.drawImage(X(m_sliders.KnobLeft(slider)), S::KnobTop(slider), knob);
}

void CToolSliders::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(m_labelFont);
    painter.setPen(Qt::black);
    DrawTextAt(painter, 264, 7, QStringLiteral("f-vol"));
    DrawGroove(painter, 295, palette());
    DrawKnob(painter, Slider::FileVolume, S::kFileVolumeImage);

    DrawTextAt(painter, 364, 7, QStringLiteral("e-vol"));
    DrawGroove(painter, 395, palette());
    DrawKnob(painter, Slider::EffectVolume, S::kEffectVolumeImage);

    const QColor ink = m_sliders.SpeedChangeEnabled() ? QColor(Qt::black) : kDisabledGrey;
    painter.setPen(ink);
    DrawTextAt(painter, 462, 7, QStringLiteral("speed"));
    // One pixel for each speed position, both ends included: 495..540 is 46 pixels for 0..45.
    // Ticks 15 apart are therefore 0.5 apart in rate.
    painter.fillRect(X(495), 13, 541 - 495, 1, ink);
    painter.setFont(m_scaleFont);
    const struct {
        int x;
        const char* label;
    } ticks[] = {{495, "0.5"}, {510, "1.0"}, {525, "1.5"}, {540, "2.0"}};
    for (const auto& tick : ticks) {
        painter.fillRect(X(tick.x), 11, 1, 2, ink);
        DrawTextAt(painter, tick.x - 4, 15, QString::fromLatin1(tick.label));
    }
    DrawKnob(painter, Slider::Speed, m_sliders.SpeedKnobImage());
    painter.setFont(m_labelFont);
    DrawTextAt(painter, S::kReadoutLeft, 5, m_sliders.SpeedReadout());
}

bool CToolSliders::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QWidget::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const int x = help->pos().x() + S::kOrigin;
    // Starting 30 pixels early takes in the "speed" label at 462, and without a right limit the
    // readout counts too.
    if (x >= S::AreaLeft(Slider::Speed) - 30) {
        QToolTip::showText(help->globalPos(), m_sliders.SpeedToolTip(), this);
    } else {
        QToolTip::hideText();
        event->ignore();
    }
    return true;
}

int CToolSliders::SliderX(const QMouseEvent* event) {
    return event->position().toPoint().x() + S::kOrigin;
}

void CToolSliders::Send(const SliderMessage& message) {
    // The receivers are QPointers, so the null test below also covers one that has been destroyed.
    QObject* receiver = message.message == WM_APP_EFFECT_VOLUME ? m_view : m_frame;
    if (receiver) SendNumber(receiver, message.message, message.number);
}

void CToolSliders::mousePressEvent(QMouseEvent* event) {
    const QPoint point(SliderX(event), event->position().toPoint().y());
    if (event->button() == Qt::LeftButton) {
        // Swallow and Drag both keep the press from the toolbar. Nothing is sent yet: a press
        // alone moves no knob.
        event->setAccepted(m_sliders.LeftPress(point) != SliderPress::PassOn);
        return;
    }
    if (event->button() == Qt::RightButton) {
        const std::optional<SliderMessage> reset = m_sliders.RightPress(point.x());
        event->setAccepted(reset.has_value());
        if (!reset) return;
        update();
        Send(*reset);
        return;
    }
    event->ignore();
}

void CToolSliders::mouseMoveEvent(QMouseEvent* event) {
    const std::optional<SliderMessage> moved = m_sliders.MoveTo(SliderX(event));
    event->setAccepted(moved.has_value());
    if (!moved) return;
    update();
    // The new position is already stored, so a receiver that reads Sliders() while handling the
    // message sees it.
    Send(*moved);
}

// The release ends a drag and still reaches the toolbar.
void CToolSliders::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) m_sliders.Release();
    event->ignore();
}

// A right-click on the speed slider resets it; the toolbar's menu stays away.
void CToolSliders::contextMenuEvent(QContextMenuEvent* event) {
    const int x = event->pos().x() + S::kOrigin;
    // Only accepts the event; the reset itself came from mousePressEvent. A menu asked for by
    // keyboard still goes to the toolbar.
    const bool onSpeed = event->reason() == QContextMenuEvent::Mouse &&
                         x >= S::AreaLeft(Slider::Speed) && x <= S::AreaRight(Slider::Speed);
    event->setAccepted(onSpeed);
}

void CToolSliders::StepSpeed(int step) {
    const std::optional<SliderMessage> stepped = m_sliders.StepSpeed(step);
    if (!stepped) return;
    update();
    Send(*stepped);
}

// Changes only what is drawn; no message goes out.
void CToolSliders::ShowRate(std::optional<double> rate) {
    m_sliders.ShowRate(rate);
    update();
}
