#pragma once
// The geometry and drag logic of the main view's upper band, without a window:
// where the two indicators, the time readout and the position bar lie, where
// the three markers sit for the frame's times, which marker a press hits, and
// the fraction of the medium a drag points at. CChildView draws what this
// class says and turns its drags into messages to the main frame.
//
// Coordinates are client pixels of the view unless a name says "bitmap": the
// bar is drawn into a bitmap of kBarBitmap size that is copied to kBarOrigin.
//
//   y  14 indicators   y  20 time readout
//   y  50 +------------------------------------------------+
//         | [start]                                         |  y  50-79
//   y  90 |---|------------------------|--------------------|  the line
//         |  [play]                   [end]                 |  y 100-129, 130-159
//   y 165 +------------------------------------------------+
//
// A view wider than the bitmap (plus its margins) keeps the bar at the
// bitmap's width, so every marker the frame's times place stays drawable and
// a drag reports the fraction of the marker the learner sees.

#include "base/media_time.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringView>

#include <array>

enum class DragMarker { None, Play, Start, End };

class PositionBar {
  public:
    static constexpr QSize kBarBitmap{2400, 115};
    static constexpr QPoint kBarOrigin{20, 50};
    static constexpr QSize kTimeBitmap{140, 20};
    static constexpr QPoint kTimeOrigin{90, 20};
    static constexpr QRect kModelAnswerIndicator{24, 14, 24, 24};
    static constexpr QRect kRangeListIndicator{52, 14, 24, 24};
    static constexpr int kMarkerSize = 30;
    // Bitmap coordinates where the line starts.
    static constexpr int kLineStart = 20;
    static constexpr int kLineY = 40;
    // The y just below the band; the dictation text area starts here.
    static constexpr int kBandBottom = 170;
    // Up to this width a view gets the fixed short bar.
    static constexpr int kNarrowWidth = 200;
    // The smallest view that still shows the whole band: indicators, readout and bar.
    static constexpr QSize kSmallestView{kTimeOrigin.x() + kTimeBitmap.width() + kBarOrigin.x(),
                                         kBandBottom};
    // The left of the play marker when nothing is open.
    static constexpr int kRestingLeft = 5;
    // Longest time readout, in UTF-16 code units.
    static constexpr int kMaxTimeText = 47;

    // What the bar bitmap shows of one marker: a 1-pixel tick at tickX from
    // tickTop up to tickBottom, exclusive, and the image at (left, imageTop).
    struct MarkerDrawing {
        DragMarker marker;
        int left;
        int tickX;
        int tickTop;
        int tickBottom;
        int imageTop;
    };

    void SetClientWidth(int width) { m_clientWidth = width; }

    // Bar geometry in bitmap coordinates: the line runs from (20, 40) up to
    // LineEnd(), exclusive; BarWidth() is its length, the span of the markers.
    int LineEnd() const;
    int BarWidth() const;
    int MaxMarkerLeft() const;
    // How much of the bar bitmap is copied to the window.
    int VisibleBitmapWidth() const;
    QRect BarRect() const { return {kBarOrigin, QSize(VisibleBitmapWidth(), kBarBitmap.height())}; }
    static QRect TimeRect() { return {kTimeOrigin, kTimeBitmap}; }

    void Open(MediaTime duration);
    void Close();
    bool IsActive() const { return m_active; }
    MediaTime Duration() const { return m_duration; }

    void SetRange(MediaTime start, MediaTime end);
    MediaTime RangeStart() const { return m_rangeStart; }
    MediaTime RangeEnd() const { return m_rangeEnd; }

    // Stores the position and rebuilds the time readout.
    // True when the readout's text changed.
    bool SetPosition(MediaTime position);
    QStringView TimeText() const { return QStringView(m_timeText.data(), m_timeTextLength); }
    // "mm : ss / mm : ss" of the position and the duration, minutes not folded into hours.
    // Writes at most kMaxTimeText code units and returns how many.
    static int FormatTimeText(MediaTime position, MediaTime duration,
                              std::array<char16_t, kMaxTimeText + 1>& text);

    // x of a time on a bar of the given width, truncated toward zero.
    static int MarkerX(MediaTime time, MediaTime duration, int barWidth);
    // Puts the three markers where the range and the position are.
    void PlaceMarkers();
    int MarkerLeft(DragMarker marker) const;
    // What the bitmap shows while active, in drawing order (the play marker on top).
    std::array<MarkerDrawing, 3> Drawings() const;

    // The marker under a press, tested play, start, end; None when inactive.
    DragMarker HitTest(QPoint point) const;
    // Starts dragging the marker under the press. None, and nothing changes,
    // when the view is inactive, a drag is under way or no marker is hit.
    DragMarker BeginDrag(QPoint point);
    // Moves the dragged marker to the mouse x (the start marker takes the play marker along).
    void DragTo(int x);
    // Ends the drag at the release x, returning the marker that was dragged.
    DragMarker EndDrag(int x);
    // Ends the drag where it is, without a new fraction.
    void CancelDrag() { m_dragging = DragMarker::None; }
    DragMarker Dragging() const { return m_dragging; }
    // The fraction of the medium under the dragged marker, in [0, 1]. Messages
    // to the frame carry a pointer to this field.
    const double& DragFraction() const { return m_dragFraction; }

  private:
    // Wider views keep the bar at the bitmap's width.
    int BarClientWidth() const;
    bool IsNarrow() const { return m_clientWidth <= kNarrowWidth; }
    void UpdateDragFraction(int x);
    // The left of a marker, writable through a bar that is.
    template <typename Bar> static auto& LeftOf(Bar& bar, DragMarker marker) {
        return marker == DragMarker::Start ? bar.m_startLeft
               : marker == DragMarker::End ? bar.m_endLeft
                                           : bar.m_playLeft;
    }

    int m_clientWidth = 0;
    bool m_active = false;
    MediaTime m_duration = 0;
    MediaTime m_rangeStart = 0;
    MediaTime m_rangeEnd = 0;
    MediaTime m_position = 0;
    int m_playLeft = kRestingLeft;
    int m_startLeft = kRestingLeft;
    int m_endLeft = kRestingLeft;
    DragMarker m_dragging = DragMarker::None;
    int m_grabOffset = 0;
    double m_dragFraction = 0.0;
    std::array<char16_t, kMaxTimeText + 1> m_timeText{};
    int m_timeTextLength = 0;
};
