/*
 * Finds a place for a dialog by measuring the free space on the four sides of a bar and taking the
 * first that holds it. PlaceClearOf picks the side, then OnScreen shifts the frame back within the
 * screen's edges. QRect's right and bottom name the last pixel inside, hence the added ones.
 */
#include "analysis/dialog_placement.h"

#include <algorithm>

namespace {

// Between the bar and the dialog's frame.
constexpr int kGap = 8;

// `frame` moved the least so that it lies on `screen` (its top-left corner when it is larger).
QRect OnScreen(QRect frame, const QRect& screen) {
    frame.moveLeft(
        std::max(std::min(frame.left(), screen.right() + 1 - frame.width()), screen.left()));
    frame.moveTop(
        std::max(std::min(frame.top(), screen.bottom() + 1 - frame.height()), screen.top()));
    return frame;
}

} // namespace

QRect PlaceClearOf(const QRect& bar, QSize size, QSize smallest, const QRect& screen) {
    const int centredLeft = bar.center().x() - size.width() / 2;
    // With the bar's bottom at 99 and the screen's at 1079, 972 rows are free, 108 to 1079. A
    // negative result means that not even the gap fits.
    const int below = screen.bottom() - bar.bottom() - kGap;
    const int above = bar.top() - screen.top() - kGap;
    const int right = screen.right() - bar.right() - kGap;
    const int left = bar.left() - screen.left() - kGap;
    if (size.height() <= below)
        return OnScreen({QPoint(centredLeft, bar.bottom() + 1 + kGap), size}, screen);
    if (size.height() <= above)
        return OnScreen({QPoint(centredLeft, bar.top() - kGap - size.height()), size}, screen);
    if (size.width() <= right)
        return OnScreen({QPoint(bar.right() + 1 + kGap, bar.top()), size}, screen);
    if (size.width() <= left)
        return OnScreen({QPoint(bar.left() - kGap - size.width(), bar.top()), size}, screen);
    const int room = std::max(below, above);
    if (room >= smallest.height()) {
        const QSize cut(size.width(), room);
        // On a tie the space below wins. A frame above starts at the screen's top, so its cut
        // height ends it kGap short of the bar.
        const int top = below >= above ? bar.bottom() + 1 + kGap : screen.top();
        return OnScreen({QPoint(centredLeft, top), cut}, screen);
    }
    return OnScreen({QPoint(centredLeft, bar.bottom() + 1 + kGap), size.boundedTo(screen.size())},
                    screen);
}
