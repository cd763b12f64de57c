#pragma once
// The sound's envelope behind the position bar: for each pixel of the bar the
// loudest 10 ms block of its span, drawn above and below the line; the part
// the pass has not reached yet is pale. Two pictures of the bar's width are
// made when the width or the envelope changes, one in the wave's colour and
// one in the range's; a tick only copies from them.

#include "analysis/envelope.h"

#include <QImage>
#include <QList>

class QPainter;

class WaveformPicture {
  public:
    // How far the wave reaches above and below the line, in pixels.
    static constexpr int kHalfHeight = 24;
    // The quietest level drawn: anything below shows as the line alone.
    static constexpr double kQuietestDb = -60.0;

    // The height above the line of each of `width` columns spread over
    // `duration`, from the loudest block of its span; 0 where the envelope
    // does not reach yet.
    static QList<int> ColumnHeights(const Envelope& envelope, MediaTime duration, int width);
    // How many columns from the left the envelope covers.
    static int ReachedColumns(const Envelope& envelope, MediaTime duration, int width);

    // Makes the pictures again; an empty envelope or none to draw clears them.
    void Update(const Envelope& envelope, MediaTime duration, int width);
    void Clear();
    bool IsEmpty() const { return m_wave.isNull(); }

    // Draws with the line's left end at `lineStart` (its y the middle), the
    // columns [rangeLeft, rangeRight) in the range's colour.
    void Draw(QPainter& painter, QPoint lineStart, int rangeLeft, int rangeRight) const;

  private:
    QImage m_wave;
    QImage m_rangeWave;
};
