/*
 * Computes the text's scroll offset, in whole-line steps after typing and by clamping to the two
 * limits after manual scrolling.
 */
#include "view/input_scroll.h"

namespace {
constexpr qreal kTextAreaTop = 170;
constexpr qreal kBottomMargin = 30;
} // namespace

qreal AutoScrolledOffset(qreal offset, qreal textHeight, qreal lineHeight, int clientHeight) {
    if (lineHeight <= 0) return offset; // nothing measured yet: no whole lines to move by
    // Line height 30, text height 240, view height 400: offset 10 goes to -20, then -50, where the
    // text ends at 360, within 370.
    while (offset + kTextAreaTop + textHeight > clientHeight - kBottomMargin)
        offset -= lineHeight;
    const qreal firstLineBottom = lineHeight + kTextAreaTop + kInputStartOffset;
    // The 2 pixels of slack keep a tiny shortfall from moving the text a whole line.
    if (offset + kTextAreaTop + textHeight + 2 < firstLineBottom) {
        while (offset + kTextAreaTop + textHeight < firstLineBottom)
            offset += lineHeight;
    }
    return offset;
}

qreal ClampedScrollOffset(qreal offset, qreal textHeight, qreal lineHeight) {
    if (offset > kInputStartOffset) return kInputStartOffset;
    if (offset + textHeight < lineHeight + kInputStartOffset)
        return lineHeight + kInputStartOffset - textHeight;
    return offset;
}
