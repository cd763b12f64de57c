#pragma once
// Where the dictation text is drawn: the scroll offset is the y at which the
// text starts inside the text area, which begins 170 pixels down the view.
// The text scrolls by whole line heights, so that its last line (where the
// caret mark is) stays in sight.

#include <QtGlobal>

inline constexpr qreal kInputStartOffset = 10;

// After the text changed: moves the text up while its last line reaches into
// the bottom 30 pixels of a view `clientHeight` high, and back down while the
// text has shrunk above its first line's place. `textHeight` is the height of
// the laid-out text.
qreal AutoScrolledOffset(qreal offset, qreal textHeight, qreal lineHeight, int clientHeight);

// After Page Up / Page Down: never below the start, never with the last line
// above the first line's place.
qreal ClampedScrollOffset(qreal offset, qreal textHeight, qreal lineHeight);
