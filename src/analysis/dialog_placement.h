#pragma once
// Where a dialog that marks the position bar stands, so that the learner
// sees the marks it draws: clear of the bar and on the screen.

#include <QRect>

// The frame of a dialog of `size` (at least `smallest`) on `screen`, clear
// of `bar` (all in screen coordinates): below the bar, else above it, else
// to its right or its left, each when the whole dialog fits there; else in
// the taller of the spaces below and above, cut to its height, when that
// holds `smallest`. Where nothing fits, the dialog is kept on the screen
// (no larger than it) over the bar. Below and above, it is centred on the
// bar; beside it, level with the bar's top.
QRect PlaceClearOf(const QRect& bar, QSize size, QSize smallest, const QRect& screen);
