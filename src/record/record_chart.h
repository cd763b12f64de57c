#pragma once
// The record's days as a small chart: the letters typed each day as a bar
// against the left scale, and the day's accuracy (in percent) and hints per
// 100 letters as dots joined by lines against one scale of 0 to 100, since
// both count out of 100 letters. A day with nothing typed has no bar and no
// dots, and no line crosses it.
//
//   ■ 文字数  ● 正確さ  ● ヒント/100字     legend, wrapped when narrow
//   500字                            100     scale
//   |   ▮  ▮▮      ▮ ▮▮▮                |    plot
//   11/3        11/13        11/23  12/1     day labels, today's always
//
// The layout is worked out for a size without painting, so that a test can
// see that everything stays inside; a widget too small for the texts drops
// the legend first, then the scale, then the day labels.

#include "record/record_summary.h"

#include <QFontMetricsF>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <optional>

enum class ChartSeries { Letters, Accuracy, Hints };

struct RecordChartLayout {
    struct Text {
        QRectF rect;
        QString text;
    };
    struct LegendEntry {
        ChartSeries series;
        QRectF swatch;
        Text label;
    };
    struct DayMarks {
        std::optional<QRectF> bar;
        std::optional<QPointF> accuracy;
        std::optional<QPointF> hints;
    };

    // The dots' radius: the plot keeps whole dots inside the widget.
    static constexpr double kDotRadius = 2.5;

    QRectF plot;
    QList<LegendEntry> legend;
    // What the plot's top stands for: the letters on the left, 100 on the right.
    QList<Text> scale;
    // One per day, in the order given.
    QList<DayMarks> days;
    QList<Text> dayLabels;
};

RecordChartLayout LayOutRecordChart(const QList<DayTotals>& days, QSizeF size,
                                    const QFontMetricsF& metrics);

// "12/1"
QString DayLabel(QDate day);

class RecordChart : public QWidget {
    Q_OBJECT
  public:
    explicit RecordChart(QWidget* parent = nullptr);

    // Oldest first.
    void SetDays(QList<DayTotals> days);
    const QList<DayTotals>& Days() const { return m_days; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QList<DayTotals> m_days;
};
