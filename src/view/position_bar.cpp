#include "view/position_bar.h"

#include <algorithm>
#include <cstdio>

namespace {

// Bitmap coordinates of the line end, the marker images and ticks.
constexpr int kNarrowLineEnd = 140;
constexpr int kStartImageTop = 0;
constexpr int kPlayImageTop = 50;
constexpr int kEndImageTop = 80;
constexpr int kTickTop = 30;
// Tick and line ends are exclusive, as a line drawn from one point to another.
constexpr int kShortTickBottom = 50;
constexpr int kLongTickBottom = 80;
// The image's left edge lies this far left of its tick.
constexpr int kTickToLeft = 15;
// A press hits an image drawn at bitmap x `left` between client x left + 20 and left + 50.
constexpr int kHitFrom = 20;
// Client x of a fraction of 0 for the left edge of a dragged image.
constexpr int kDragZeroX = 24;

bool Within(int value, int low, int high) {
    return low <= value && value <= high;
}

} // namespace

int PositionBar::BarClientWidth() const {
    return std::min(m_clientWidth, kBarBitmap.width() + 2 * kBarOrigin.x());
}

int PositionBar::LineEnd() const {
    return IsNarrow() ? kNarrowLineEnd : BarClientWidth() - 60;
}

int PositionBar::BarWidth() const {
    return LineEnd() - kLineStart;
}

// The left of a marker at the far end of the bar.
int PositionBar::MaxMarkerLeft() const {
    return BarWidth() + kLineStart - kTickToLeft;
}

int PositionBar::VisibleBitmapWidth() const {
    return std::clamp(m_clientWidth - 2 * kBarOrigin.x(), 0, kBarBitmap.width());
}

void PositionBar::Open(MediaTime duration) {
    m_active = true;
    m_duration = duration;
    m_rangeStart = 0;
    m_rangeEnd = duration;
}

void PositionBar::Close() {
    m_active = false;
    m_rangeStart = 0;
    m_rangeEnd = 0;
    m_dragging = DragMarker::None;
    m_playLeft = kRestingLeft;
    m_timeTextLength = 0;
}

void PositionBar::SetRange(MediaTime start, MediaTime end) {
    m_rangeStart = start;
    m_rangeEnd = end;
}

bool PositionBar::SetPosition(MediaTime position) {
    m_position = position;
    const std::array<char16_t, kMaxTimeText + 1> shown = m_timeText;
    m_timeTextLength = FormatTimeText(position, m_duration, m_timeText);
    return m_timeText != shown;
}

int PositionBar::FormatTimeText(MediaTime position, MediaTime duration,
                                std::array<char16_t, kMaxTimeText + 1>& text) {
    const long long positionSeconds = position / kMediaTimePerSecond;
    const long long durationSeconds = duration / kMediaTimePerSecond;
    // Formatted on the stack: the readout is rebuilt on every tick and must not allocate.
    std::array<char, kMaxTimeText + 1> narrow{};
    const int written = std::snprintf(
        narrow.data(), narrow.size(), "%02lld : %02lld / %02lld : %02lld", positionSeconds / 60,
        positionSeconds % 60, durationSeconds / 60, durationSeconds % 60);
    const int length = std::clamp(written, 0, kMaxTimeText);
    std::copy_n(narrow.begin(), length, text.begin());
    text[length] = u'\0';
    return length;
}

int PositionBar::MarkerX(MediaTime time, MediaTime duration, int barWidth) {
    // A medium without length, or a time outside it, keeps the marker on the bar.
    if (duration <= 0) return 0;
    const double fraction = std::clamp(double(time) / double(duration), 0.0, 1.0);
    return static_cast<int>(barWidth * fraction);
}

void PositionBar::PlaceMarkers() {
    const int width = BarWidth();
    m_startLeft = MarkerX(m_rangeStart, m_duration, width) + kLineStart - kTickToLeft;
    m_endLeft = MarkerX(m_rangeEnd, m_duration, width) + kLineStart - kTickToLeft;
    m_playLeft = MarkerX(m_position, m_duration, width) + kLineStart - kTickToLeft;
}

int PositionBar::MarkerLeft(DragMarker marker) const {
    return LeftOf(*this, marker);
}

std::array<PositionBar::MarkerDrawing, 3> PositionBar::Drawings() const {
    auto drawing = [](DragMarker marker, int left, int tickBottom, int imageTop) {
        return MarkerDrawing{marker, left, left + kTickToLeft, kTickTop, tickBottom, imageTop};
    };
    return {drawing(DragMarker::Start, m_startLeft, kShortTickBottom, kStartImageTop),
            drawing(DragMarker::End, m_endLeft, kLongTickBottom, kEndImageTop),
            drawing(DragMarker::Play, m_playLeft, kShortTickBottom, kPlayImageTop)};
}

DragMarker PositionBar::HitTest(QPoint point) const {
    if (!m_active) return DragMarker::None;
    const int top = kBarOrigin.y();
    auto hits = [&](int left, int imageTop) {
        return left + kHitFrom <= point.x() && point.x() < left + kHitFrom + kMarkerSize &&
               Within(point.y(), top + imageTop, top + imageTop + kMarkerSize - 1);
    };
    if (hits(m_playLeft, kPlayImageTop)) return DragMarker::Play;
    if (hits(m_startLeft, kStartImageTop)) return DragMarker::Start;
    if (hits(m_endLeft, kEndImageTop)) return DragMarker::End;
    return DragMarker::None;
}

DragMarker PositionBar::BeginDrag(QPoint point) {
    if (m_dragging != DragMarker::None) return DragMarker::None;
    const DragMarker hit = HitTest(point);
    if (hit == DragMarker::None) return hit;
    m_dragging = hit;
    m_grabOffset = point.x() - (MarkerLeft(hit) + kHitFrom);
    return hit;
}

void PositionBar::UpdateDragFraction(int x) {
    const double fraction = double(x - m_grabOffset - kDragZeroX) / BarWidth();
    m_dragFraction = fraction <= 0.0 ? 0.0 : fraction >= 1.0 ? 1.0 : fraction;
}

void PositionBar::DragTo(int x) {
    if (m_dragging == DragMarker::None) return;
    UpdateDragFraction(x);
    const int left = x - m_grabOffset - kHitFrom;
    const int highest = MaxMarkerLeft();
    LeftOf(*this, m_dragging) = left < kRestingLeft ? kRestingLeft
                                : left >= highest   ? highest
                                                    : left;
    if (m_dragging == DragMarker::Start) m_playLeft = m_startLeft;
}

DragMarker PositionBar::EndDrag(int x) {
    const DragMarker dragged = m_dragging;
    if (dragged == DragMarker::None) return dragged;
    m_dragging = DragMarker::None;
    UpdateDragFraction(x);
    return dragged;
}
