#include "view/dictation_canvas.h"

#include "view/input_scroll.h"

#include <QFontMetricsF>
#include <QTextLine>

namespace {
// Big enough for any screen the view is shown on.
constexpr QSize kBufferSize(2400, 1600);
constexpr QColor kUnfocusedGrey{180, 180, 180};
constexpr qreal kTextLeft = 10;
constexpr int kWrapMargin = 60;
} // namespace

DictationCanvas::DictationCanvas()
    : m_buffer(kBufferSize, QImage::Format_RGB32), m_offset(kInputStartOffset) {
    m_painter.begin(&m_buffer);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_layout.setTextOption(option);
    m_layout.setCacheEnabled(true);
}

void DictationCanvas::SetFont(const QString& face, int points) {
    m_font = QFont(face, points > 0 ? points : 1, QFont::Bold);
    m_layout.setFont(m_font);
}

void DictationCanvas::SetColours(QColor back, QColor text) {
    m_back = back;
    m_text = text;
}

void DictationCanvas::MeasureLineHeight(bool withExtraPixel) {
    m_lineHeight = QFontMetricsF(m_font).height() + (withExtraPixel ? 1 : 0);
}

void DictationCanvas::RestartScroll() {
    m_offset = kInputStartOffset;
}

QRect DictationCanvas::ShownRect(QSize client) {
    return QRect(QPoint(0, 0), (client - kMargins).boundedTo(kBufferSize));
}

void DictationCanvas::Redraw(const QString& shown, Scrolling scrolling, QSize client,
                             bool focused) {
    const QRect area = ShownRect(client);
    m_painter.fillRect(area, focused ? m_back : kUnfocusedGrey);

    // Line feeds end lines; everything else wraps at the width.
    QString text = shown;
    text.replace(u'\n', QChar::LineSeparator);
    m_layout.setText(text);
    const qreal width = qMax(1, client.width() - kWrapMargin);
    qreal height = 0;
    m_layout.beginLayout();
    for (QTextLine line = m_layout.createLine(); line.isValid(); line = m_layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += m_lineHeight > 0 ? m_lineHeight : line.height();
    }
    m_layout.endLayout();

    m_offset = scrolling == Scrolling::Automatic
                   ? AutoScrolledOffset(m_offset, height, m_lineHeight, client.height())
                   : ClampedScrollOffset(m_offset, height, m_lineHeight);
    m_painter.save();
    m_painter.setClipRect(area);
    m_painter.setPen(m_text);
    m_layout.draw(&m_painter, QPointF(kTextLeft, m_offset));
    m_painter.restore();
}
