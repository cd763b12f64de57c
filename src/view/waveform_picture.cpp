/*
 * Turns a sound's envelope into two images of the same shape and different colours, and paints
 * them as one waveform with a highlighted range. Update does the costly part, from column heights
 * to finished images, and has to run again when the envelope, duration or width changes. Draw only
 * copies: the whole plain wave first, then the range's columns from the second image over it.
 */
#include "view/waveform_picture.h"

#include <QPainter>

#include <algorithm>

namespace {

const QColor kWaveColour(150, 175, 215);
const QColor kRangeColour(240, 150, 90);
const QColor kPaleColour(225, 228, 235);

// The columns [first, last) of `blocks` that column `column` of `width` spans.
std::pair<qsizetype, qsizetype> BlocksOfColumn(int column, int width, MediaTime duration) {
    // Multiplies before dividing, in floating point, and cuts to a whole block only at the end.
    // The width must not be 0.
    const auto blockAt = [&](int x) {
        return static_cast<qsizetype>(static_cast<double>(duration) * x / width / kEnvelopeBlock);
    };
    const qsizetype first = blockAt(column);
    // A column narrower than a block still gets one. With 5 blocks over 10 columns, column 2 runs
    // from 1.0 to 1.5, both cut to 1, and becomes [1, 2).
    return {first, std::max(blockAt(column + 1), first + 1)};
}

} // namespace

int WaveformPicture::ReachedColumns(const Envelope& envelope, MediaTime duration, int width) {
    if (duration <= 0 || width <= 0) return 0;
    // A finished envelope fills the bar even if its blocks end a little short of the duration.
    if (envelope.complete) return width;
    const double reached = static_cast<double>(envelope.Covered()) / static_cast<double>(duration);
    return std::clamp(static_cast<int>(reached * width), 0, width);
}

QList<int> WaveformPicture::ColumnHeights(const Envelope& envelope, MediaTime duration, int width) {
    QList<int> heights(std::max(width, 0), 0);
    const int reached = ReachedColumns(envelope, duration, width);
    for (int column = 0; column < reached; ++column) {
        const auto [first, last] = BlocksOfColumn(column, width, duration);
        quint8 peak = 0;
        // The span may run past the last block, so it is cut there; a column with no block left
        // keeps peak 0.
        for (qsizetype block = first; block < std::min(last, envelope.blocks.size()); ++block)
            peak = std::max(peak, envelope.blocks[block].peak);
        const double decibels = DecibelsOfLevel(peak);
        // Maps kQuietestDb to 0 and 0 dB to kHalfHeight: -30 dB gives 30 / 60 * 24 = 12 pixels.
        const double height = (decibels - kQuietestDb) / -kQuietestDb * kHalfHeight;
        heights[column] = std::clamp(static_cast<int>(height + 0.5), 0, kHalfHeight);
    }
    return heights;
}

void WaveformPicture::Update(const Envelope& envelope, MediaTime duration, int width) {
    if (envelope.blocks.isEmpty() || duration <= 0 || width <= 0) {
        Clear();
        return;
    }
    const QList<int> heights = ColumnHeights(envelope, duration, width);
    const int reached = ReachedColumns(envelope, duration, width);
    // The extra row is the line itself, so a height of 0 still paints one pixel.
    const QSize size(width, 2 * kHalfHeight + 1);
    for (auto [image, colour] : {std::pair{&m_wave, kWaveColour}, {&m_rangeWave, kRangeColour}}) {
        *image = QImage(size, QImage::Format_ARGB32_Premultiplied);
        image->fill(Qt::transparent);
        QPainter painter(image);
        painter.fillRect(reached, 0, width - reached, size.height(), kPaleColour);
        for (int column = 0; column < reached; ++column) {
            const int height = heights[column];
            painter.fillRect(column, kHalfHeight - height, 1, 2 * height + 1, colour);
        }
    }
}

void WaveformPicture::Clear() {
    m_wave = {};
    m_rangeWave = {};
}

void WaveformPicture::Draw(QPainter& painter, QPoint lineStart, int rangeLeft,
                           int rangeRight) const {
    if (IsEmpty()) return;
    const QPoint topLeft(lineStart.x(), lineStart.y() - kHalfHeight);
    painter.drawImage(topLeft, m_wave);
    const int left = std::clamp(rangeLeft, 0, m_wave.width());
    // Bounded below by left, so a reversed range never gives a negative width.
    const int right = std::clamp(rangeRight, left, m_wave.width());
    painter.drawImage(topLeft + QPoint(left, 0), m_rangeWave,
                      QRect(left, 0, right - left, m_rangeWave.height()));
}
