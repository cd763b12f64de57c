/*
 * Works out where each part of the day chart goes for a given size and font, then paints it.
 * LayOutRecordChart first decides which texts there is height for, then has the helpers place the
 * legend, the scale, the marks and the day labels in rows from top to bottom. The widget keeps
 * only the days: paintEvent asks for a new layout at each paint, so a change of size or font needs
 * no bookkeeping. NameOf and ColourOf serve both the legend and the marks, which keeps the two in
 * agreement.
 */
#include "record/record_chart.h"

#include <QLocale>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

using Text = RecordChartLayout::Text;
using LegendEntry = RecordChartLayout::LegendEntry;
using DayMarks = RecordChartLayout::DayMarks;

// Margins and gaps are in the widget's own pixels; the shares are parts of a line's height
// (swatch) or of a day's slot (bar).
constexpr double kMargin = 4;
constexpr double kLegendGap = 10;
constexpr double kSwatchGap = 4;
constexpr double kSwatchShare = 0.6;
constexpr double kScaleGap = 8;
constexpr double kDayLabelGap = 8;
constexpr double kBarShare = 0.7;
// The texts give way while the plot would be lower than this many lines.
constexpr double kSmallestPlotInLines = 3;
constexpr double kTopOfDots = 100;

QString NameOf(ChartSeries series) {
    switch (series) {
    case ChartSeries::Letters:
        return QStringLiteral("文字数");
    case ChartSeries::Accuracy:
        return QStringLiteral("正確さ");
    case ChartSeries::Hints:
        return QStringLiteral("ヒント/100字");
    }
    return {};
}

QColor ColourOf(ChartSeries series) {
    switch (series) {
    case ChartSeries::Letters:
        return {140, 175, 220};
    case ChartSeries::Accuracy:
        return {30, 140, 60};
    case ChartSeries::Hints:
        return {225, 120, 20};
    }
    return {};
}

// 1, 2 or 5 times a power of ten, at least `letters`, so that the scale reads round.
qint64 RoundScaleTop(qint64 letters) {
    // The candidates rise (1, 2, 5, 10, 20, 50, ...), so the first one large enough is also the
    // smallest: 437 gives 500, 500 stays 500, and 501 gives 1000.
    for (qint64 power = 1;; power *= 10) {
        for (const qint64 step : {1, 2, 5}) {
            if (step * power >= letters) return step * power;
        }
    }
}

// The legend's entries from `topLeft`, wrapped within `width`; none when one
// alone is wider.
QList<LegendEntry> LayOutLegend(QPointF topLeft, double width, double line,
                                const QFontMetricsF& metrics) {
    const double swatch = std::round(line * kSwatchShare);
    QList<LegendEntry> entries;
    QPointF at = topLeft;
    for (const ChartSeries series :
         {ChartSeries::Letters, ChartSeries::Accuracy, ChartSeries::Hints}) {
        const QString name = NameOf(series);
        const double textWidth = std::ceil(metrics.horizontalAdvance(name));
        const double entryWidth = swatch + kSwatchGap + textWidth;
        // Returning an empty list also drops the entries already placed: the legend shows each
        // series or none.
        if (entryWidth > width) return {};
        // An entry at the start of a row never wraps, since it was just found to fit the width. In
        // a width of 150, entries of 60, 60 and 90 stand at 0 and 70, and the third, which would
        // end at 230, goes to the next row.
        if (at.x() > topLeft.x() && at.x() + entryWidth > topLeft.x() + width)
            at = QPointF(topLeft.x(), at.y() + line);
        entries.append({series,
                        QRectF(at.x(), at.y() + (line - swatch) / 2, swatch, swatch),
                        {QRectF(at.x() + swatch + kSwatchGap, at.y(), textWidth, line), name}});
        at.rx() += entryWidth + kLegendGap;
    }
    return entries;
}

// The last entry stands in the lowest row, so its label's bottom is the whole legend's bottom.
double HeightOf(const QList<LegendEntry>& legend, double top) {
    return legend.isEmpty() ? 0 : legend.last().label.rect.bottom() - top;
}

// The letters of the plot's top at the left, the dots' 100 at the right;
// nothing when they do not fit side by side.
QList<Text> LayOutScale(const QRectF& row, qint64 lettersTop, const QFontMetricsF& metrics) {
    QList<Text> scale;
    const QString dotsTop = QString::number(kTopOfDots);
    const double dotsWidth = std::ceil(metrics.horizontalAdvance(dotsTop));
    // The top is 0 when no day has letters; then only the dots' 100 is shown.
    if (lettersTop > 0) {
        const QString letters = QLocale().toString(lettersTop) + QStringLiteral("字");
        const double width = std::ceil(metrics.horizontalAdvance(letters));
        if (width + kScaleGap + dotsWidth > row.width()) return {};
        scale.append({QRectF(row.left(), row.top(), width, row.height()), letters});
    }
    if (dotsWidth > row.width()) return {};
    scale.append({QRectF(row.right() - dotsWidth, row.top(), dotsWidth, row.height()), dotsTop});
    return scale;
}

// Today's label, then every so many days back as far as they fit apart.
QList<Text> LayOutDayLabels(const QList<DayTotals>& days, const QRectF& row, double slot,
                            const QFontMetricsF& metrics) {
    QStringList texts;
    double widest = 0;
    for (const DayTotals& day : days) {
        texts.append(DayLabel(day.day));
        widest = std::max(widest, std::ceil(metrics.horizontalAdvance(texts.last())));
    }
    if (widest > row.width()) return {};
    // Whole slots that hold the widest label and a gap: a label of 30 with slots of 10 gives 38 /
    // 10, so every fourth day. The gap keeps the step at 1 or more, without which the loop below
    // would not move on.
    const auto step = static_cast<qsizetype>(std::ceil((widest + kDayLabelGap) / slot));
    QList<Text> labels;
    // One gap past the right edge, so that the first label placed may touch that edge.
    double freeUpTo = row.right() + kDayLabelGap;
    for (qsizetype i = days.size() - 1; i >= 0; i -= step) {
        const double width = std::ceil(metrics.horizontalAdvance(texts.at(i)));
        const double centre = row.left() + slot * (static_cast<double>(i) + 0.5);
        // Labels near an edge are pulled inside the row. The test of the widest label above keeps
        // the upper bound from falling below the lower one, which std::clamp requires.
        const double left = std::clamp(centre - width / 2, row.left(), row.right() - width);
        // A label pulled inwards can come too near the next one. With ten slots of 10 and labels
        // of 30, today's moves from 80 to 70; the one at 40 would need room up to 78 and is
        // skipped, and the one at 0 fits.
        if (left + width + kDayLabelGap > freeUpTo) continue;
        labels.prepend({QRectF(left, row.top(), width, row.height()), texts.at(i)});
        freeUpTo = left;
    }
    return labels;
}

// Gives one entry per day in the order given. A day without letters keeps its entry with nothing
// set, which is what breaks the lines in DrawSeries, and it also keeps a top of 0 from being
// divided by.
QList<DayMarks> LayOutMarks(const QList<DayTotals>& days, const QRectF& plot, qint64 lettersTop) {
    QList<DayMarks> marks(days.size());
    if (days.isEmpty()) return marks;
    const double radius = RecordChartLayout::kDotRadius;
    const double slot = plot.width() / static_cast<double>(days.size());
    // At least one pixel wide, but never wider than the slot, or neighbours would overlap: a slot
    // of 20 gives 14, one of 1.2 gives 1, one of 0.5 gives 0.5.
    const double barWidth = std::min(slot, std::max(1.0, slot * kBarShare));
    // Shortened by a radius at both ends, so that the dots for 0 and 100 are not cut off by the
    // plot's edges.
    const QRectF dots = plot.adjusted(0, radius, 0, -radius);
    // y grows downwards, hence the subtraction. In a plot 105 high the dots have 100 to move in,
    // so a value of 80 stands 82.5 above the plot's bottom; more than 100 hints per 100 letters
    // stays at the top.
    const auto dotAt = [&](double x, double value) {
        return QPointF(x, dots.bottom() -
                              dots.height() * std::clamp(value, 0.0, kTopOfDots) / kTopOfDots);
    };
    for (qsizetype i = 0; i < days.size(); ++i) {
        const DayTotals& day = days.at(i);
        if (day.letters <= 0) continue;
        const double centre = plot.left() + slot * (static_cast<double>(i) + 0.5);
        const double barHeight = plot.height() * day.letters / static_cast<double>(lettersTop);
        // Accuracy comes as a share of 1 and is scaled to percent here; the hints are already
        // counted per 100 letters.
        marks[i] = {QRectF(centre - barWidth / 2, plot.bottom() - barHeight, barWidth, barHeight),
                    dotAt(centre, 100 * day.accuracy), dotAt(centre, day.hintsPer100Letters)};
    }
    return marks;
}

void DrawSwatch(QPainter& painter, const LegendEntry& entry) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(ColourOf(entry.series));
    if (entry.series == ChartSeries::Letters) {
        painter.drawRect(entry.swatch);
    } else {
        painter.drawEllipse(entry.swatch);
    }
}

// Dots, and lines between the dots of days next to each other.
void DrawSeries(QPainter& painter, const QList<DayMarks>& days,
                std::optional<QPointF> DayMarks::*point, ChartSeries series) {
    // `point` chooses which of the day's two dots to draw. The lines come first so that the dots
    // lie over them, and a day between two empty ones still gets its dot though no line reaches
    // it.
    const QColor colour = ColourOf(series);
    painter.setPen(QPen(colour, 1.5));
    for (qsizetype i = 1; i < days.size(); ++i) {
        const std::optional<QPointF>& before = days.at(i - 1).*point;
        const std::optional<QPointF>& after = days.at(i).*point;
        if (before && after) painter.drawLine(*before, *after);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    const double radius = RecordChartLayout::kDotRadius;
    for (const DayMarks& day : days) {
        if (day.*point) painter.drawEllipse(*(day.*point), radius, radius);
    }
}

} // namespace

QString DayLabel(QDate day) {
    return QStringLiteral("%1/%2").arg(day.month()).arg(day.day());
}

RecordChartLayout LayOutRecordChart(const QList<DayTotals>& days, QSizeF size,
                                    const QFontMetricsF& metrics) {
    RecordChartLayout layout;
    // Sized before the early returns, so that even a chart too small to draw has one entry per
    // day.
    layout.days.resize(days.size());
    const QRectF area = QRectF(QPointF(0, 0), size).adjusted(kMargin, kMargin, -kMargin, -kMargin);
    if (area.isEmpty()) return layout;
    const double line = std::ceil(metrics.height());
    int mostLetters = 0;
    for (const DayTotals& day : days)
        mostLetters = std::max(mostLetters, day.letters);
    const qint64 lettersTop = mostLetters > 0 ? RoundScaleTop(mostLetters) : 0;

    QList<LegendEntry> legend = LayOutLegend(area.topLeft(), area.width(), line, metrics);
    bool showScale = true;
    bool showDayLabels = !days.isEmpty();
    // Reads the legend and both flags by reference, so each call below sees what has been dropped
    // so far.
    const auto plotHeight = [&] {
        return area.height() - HeightOf(legend, area.top()) - (showScale ? line : 0) -
               (showDayLabels ? line : 0);
    };
    const double smallestPlot = kSmallestPlotInLines * line;
    // With lines of 15 and a legend of one row, everything needs 15 + 15 + 15 + 45 = 90. At 80
    // only the legend goes, because the plot then has 50; each later test finds enough height and
    // changes nothing.
    if (plotHeight() < smallestPlot) legend.clear();
    if (plotHeight() < smallestPlot) showScale = false;
    if (plotHeight() < smallestPlot) showDayLabels = false;
    // Even without texts the plot must hold a whole dot and one pixel more; below that the layout
    // stays without plot or texts.
    if (plotHeight() < 2 * RecordChartLayout::kDotRadius + 1) return layout;

    const double scaleTop = area.top() + HeightOf(legend, area.top());
    layout.legend = legend;
    if (showScale)
        layout.scale =
            LayOutScale(QRectF(area.left(), scaleTop, area.width(), line), lettersTop, metrics);
    layout.plot =
        QRectF(area.left(), scaleTop + (showScale ? line : 0), area.width(), plotHeight());
    layout.days = LayOutMarks(days, layout.plot, lettersTop);
    // The flag is set only when there are days, which also rules out a division by zero here.
    if (showDayLabels)
        layout.dayLabels =
            LayOutDayLabels(days, QRectF(area.left(), layout.plot.bottom(), area.width(), line),
                            layout.plot.width() / static_cast<double>(days.size()), metrics);
    return layout;
}

RecordChart::RecordChart(QWidget* parent) : QWidget(parent) {}

void RecordChart::SetDays(QList<DayTotals> days) {
    m_days = std::move(days);
    update();
}

QSize RecordChart::sizeHint() const {
    return {320, 180};
}

QSize RecordChart::minimumSizeHint() const {
    return {120, 80};
}

void RecordChart::paintEvent(QPaintEvent*) {
    const RecordChartLayout layout = LayOutRecordChart(m_days, size(), QFontMetricsF(font()));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const LegendEntry& entry : layout.legend)
        DrawSwatch(painter, entry);

    // The pen is set after the swatches, since DrawSwatch leaves the painter without one and text
    // needs it.
    painter.setPen(palette().color(QPalette::WindowText));
    for (const LegendEntry& entry : layout.legend)
        painter.drawText(entry.label.rect, Qt::AlignCenter, entry.label.text);
    for (const QList<Text>* texts : {&layout.scale, &layout.dayLabels}) {
        for (const Text& text : *texts)
            painter.drawText(text.rect, Qt::AlignCenter, text.text);
    }
    if (layout.plot.isEmpty()) return;

    painter.setPen(QPen(palette().color(QPalette::Mid), 1, Qt::DotLine));
    painter.drawLine(layout.plot.topLeft(), layout.plot.topRight());
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(layout.plot.bottomLeft(), layout.plot.bottomRight());

    // Bars are painted before both series, or they would cover the dots and lines.
    painter.setPen(Qt::NoPen);
    painter.setBrush(ColourOf(ChartSeries::Letters));
    for (const DayMarks& day : layout.days) {
        if (day.bar) painter.drawRect(*day.bar);
    }
    DrawSeries(painter, layout.days, &DayMarks::accuracy, ChartSeries::Accuracy);
    DrawSeries(painter, layout.days, &DayMarks::hints, ChartSeries::Hints);
}
