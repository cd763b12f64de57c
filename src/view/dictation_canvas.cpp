/*
 * Draws the dictation text into one large back buffer and maps a point in the view back to a
 * character. Redraw clears the shown part, lays the text out line by line, corrects the scroll
 * offset from the resulting height and then paints. PlaceAt reads the layout and offset that
 * Redraw left behind, so both must use the same origin and line spacing. Changes of font, colours
 * or line height reach the buffer at the next Redraw.
 */
#include "view/dictation_canvas.h"

#include "view/input_scroll.h"

#include <QFontMetricsF>
#include <QTextCharFormat>
#include <QTextLine>

namespace {
// Big enough for any screen the view is shown on.
constexpr QSize kBufferSize(2400, 1600);
constexpr QColor kUnfocusedGrey{180, 180, 180};
constexpr qreal kTextLeft = 10;
constexpr int kWrapMargin = 60;

// Halfway between the text and the back colour: told, not heard.
QColor HintColour(QColor text, QColor back) {
    return QColor((text.red() + back.red()) / 2, (text.green() + back.green()) / 2,
                  (text.blue() + back.blue()) / 2);
}
} // namespace

DictationCanvas::DictationCanvas()
    : m_buffer(kBufferSize, QImage::Format_RGB32), m_offset(kInputStartOffset) {
    // The painter stays open on the buffer for the object's life; declared after the buffer, it is
    // destroyed first.
    m_painter.begin(&m_buffer);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_layout.setTextOption(option);
    m_layout.setCacheEnabled(true);
}

void DictationCanvas::SetFont(const QString& face, int points) {
    // A size of zero or below becomes one point, where QFont would substitute a default size.
    m_font = QFont(face, points > 0 ? points : 1, QFont::Bold);
    m_layout.setFont(m_font);
}

void DictationCanvas::SetColours(QColor back, QColor text) {
    m_back = back;
    m_text = text;
}

// Reads the stored font, so SetFont comes first; SetFont alone leaves the old height in place.
void DictationCanvas::MeasureLineHeight(bool withExtraPixel) {
    m_lineHeight = QFontMetricsF(m_font).height() + (withExtraPixel ? 1 : 0);
}

void DictationCanvas::RestartScroll() {
    m_offset = kInputStartOffset;
}

std::optional<qsizetype> DictationCanvas::PlaceAt(QPoint inView, QSize client) const {
    const QPoint inBuffer = inView - kOrigin;
    if (!ShownRect(client).contains(inBuffer)) return std::nullopt;
    // Undoes the drawing origin: at offset 10, view point (50, 200) is (30, 30) in the buffer and
    // (20, 20) in the layout.
    const QPointF inLayout = QPointF(inBuffer) - QPointF(kTextLeft, m_offset);
    for (int i = 0; i < m_layout.lineCount(); ++i) {
        const QTextLine line = m_layout.lineAt(i);
        const qreal top = line.y();
        const qreal bottom = top + (m_lineHeight > 0 ? m_lineHeight : line.height());
        if (inLayout.y() < top || inLayout.y() >= bottom) continue;
        if (inLayout.x() < line.x() || inLayout.x() >= line.x() + line.naturalTextWidth())
            return std::nullopt;
        return line.xToCursor(inLayout.x(), QTextLine::CursorOnCharacter);
    }
    return std::nullopt;
}

QRect DictationCanvas::ShownRect(QSize client) {
    return QRect(QPoint(0, 0), (client - kMargins).boundedTo(kBufferSize));
}

void DictationCanvas::Redraw(const QString& shown, const QList<qsizetype>& hinted,
                             Scrolling scrolling, QSize client, bool focused) {
    const QRect area = ShownRect(client);
    m_painter.fillRect(area, focused ? m_back : kUnfocusedGrey);

    // Line feeds end lines; everything else wraps at the width.
    QString text = shown;
    // One character replaces one, so places in the layout stay places in `shown`.
    text.replace(u'\n', QChar::LineSeparator);
    m_layout.setText(text);
    QTextCharFormat hint;
    hint.setForeground(HintColour(m_text, m_back));
    hint.setFontUnderline(true);
    QList<QTextLayout::FormatRange> hints;
    for (const qsizetype place : hinted) {
        if (place >= text.size()) break;
        // Neighbouring places join into one range: 3, 4, 5, 9 gives length 3 at 3 and length 1 at
        // 9.
        if (!hints.isEmpty() && hints.last().start + hints.last().length == place) {
            ++hints.last().length;
        } else {
            hints.append({static_cast<int>(place), 1, hint});
        }
    }
    m_layout.setFormats(hints);
    const qreal width = qMax(1, client.width() - kWrapMargin);
    qreal height = 0;
    m_layout.beginLayout();
    for (QTextLine line = m_layout.createLine(); line.isValid(); line = m_layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += m_lineHeight > 0 ? m_lineHeight : line.height();
    }
    m_layout.endLayout();

    // Needs the height of the finished layout, so it cannot move above the loop.
    m_offset = scrolling == Scrolling::Automatic
                   ? AutoScrolledOffset(m_offset, height, m_lineHeight, client.height())
                   : ClampedScrollOffset(m_offset, height, m_lineHeight);
    // The clip keeps scrolled lines inside the area; without the restore it would also cut the
    // background fill of a later, larger view.
    m_painter.save();
    m_painter.setClipRect(area);
    m_painter.setPen(m_text);
    m_layout.draw(&m_painter, QPointF(kTextLeft, m_offset));
    m_painter.restore();
}
