#pragma once
// The dictation input's drawing: the typed text with its caret mark, bold, in
// the chosen font and colours, wrapped to the view's width, scrolled by whole
// lines. Letters that hints gave are drawn paler and underlined, so that the
// learner sees what was heard and what was told. It is drawn into a back buffer made once, large
// enough for any view, and the view copies the part it shows.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QTextLayout>

#include <optional>

class DictationCanvas {
  public:
    // The text area starts here in the view, and is this much smaller than it.
    static constexpr QPoint kOrigin{20, 170};
    static constexpr QSize kMargins{40, 200};

    DictationCanvas();

    void SetFont(const QString& face, int points);
    void SetColours(QColor back, QColor text);
    // The height of "H" in the font; the first paint adds one pixel.
    void MeasureLineHeight(bool withExtraPixel);
    qreal LineHeight() const { return m_lineHeight; }
    qreal ScrollOffset() const { return m_offset; }
    void RestartScroll();
    // Page Up / Page Down move the text by this much before it is clamped.
    void ScrollBy(qreal delta) { m_offset += delta; }

    enum class Scrolling { Automatic, Manual };
    // Lays out and draws `shown` for a view of `client` size, the characters
    // at `hinted` (ascending) as hints; the background is the back colour with
    // the focus, grey without.
    void Redraw(const QString& shown, const QList<qsizetype>& hinted, Scrolling scrolling,
                QSize client, bool focused);

    // The place in the text last drawn of the character at `inView`, a point
    // of a view of `client` size; nothing when no character is there.
    std::optional<qsizetype> PlaceAt(QPoint inView, QSize client) const;

    // The part of the buffer that a view of `client` size shows at kOrigin.
    static QRect ShownRect(QSize client);
    const QImage& Buffer() const { return m_buffer; }

  private:
    QImage m_buffer;
    QPainter m_painter;
    QFont m_font;
    QTextLayout m_layout;
    QColor m_back;
    QColor m_text;
    qreal m_lineHeight = 0;
    qreal m_offset;
};
