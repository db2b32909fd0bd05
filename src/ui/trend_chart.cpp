/*
 * Paints the CO2 readings of a Co2Trend as a line chart whose time axis ends at the moment last
 * given to ShowAt. ShowAt only stores that moment and schedules a repaint; each paintEvent reads
 * the trend afresh through the reference, which must outlive the widget. A paint finds the
 * readings inside the time window by binary search, so they must be ordered by steady time. It
 * then sizes both axes, draws grids and labels, and draws the readings as runs that break at long
 * gaps, with at most four points per pixel column.
 */
#include "ui/trend_chart.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <climits>
#include <cmath>

#include "diag/co2_trend.h"

namespace {

using Steady = std::chrono::steady_clock;

// Keeps a flat trace from filling the plot: the ppm axis always spans at least this many ppm.
constexpr int kLeastPpmSpan = 10;
// The span is divided by this to find the least step. Rounding both ends out can still add a step:
// 1..41 gives step 10 and axis 0..50, which is five steps.
constexpr int kMostPpmSteps = 4;
// Readings further apart than the longest polling interval (60 s) are not
// joined: a line across a pause would show readings that were never taken.
constexpr std::chrono::seconds kLongestJoin{65};

const QColor kPlotBackground(Qt::white);
const QColor kGrid(220, 220, 220);
const QColor kFrame(160, 160, 160);
const QColor kLine(0, 110, 60);

// The least of 1, 2, 5 x 10^n that is at least atLeast.
int NiceStep(int atLeast) {
  int magnitude = 1;
  while (magnitude * 10 <= atLeast) magnitude *= 10;
  // Examples: 3 gives magnitude 1 and step 5, 25 gives magnitude 10 and step 50, and 0 gives 1.
  for (const int mantissa : {1, 2, 5}) {
    if (mantissa * magnitude >= atLeast) return mantissa * magnitude;
  }
  return 10 * magnitude;
}

std::chrono::seconds TimeStep(std::chrono::seconds span) {
  using std::chrono::minutes;
  using std::chrono::seconds;
  if (span <= minutes(1)) return seconds(15);
  if (span <= minutes(2)) return seconds(30);
  if (span <= minutes(5)) return seconds(60);
  return seconds(120);
}

// The readings falling into one pixel column, as the four points that draw
// them: in at the first, the column's extremes, out at the last.
struct Column {
  // The x of the column's first reading, not the pixel's left edge; all four of the column's
  // points stand at this x.
  double x = 0.0;
  int first = 0;
  int min = 0;
  int max = 0;
  int last = 0;
};

}  // namespace

PpmAxis PpmAxisFor(int min, int max) {
  // Arguments are accepted in either order, and negative values are raised to 0.
  if (max < min) std::swap(min, max);
  min = std::max(min, 0);
  max = std::max(max, 0);
  if (max - min < kLeastPpmSpan) {
    // Centred on the data, so a steady reading runs through the middle.
    min = std::max((min + max - kLeastPpmSpan) / 2, 0);
    max = min + kLeastPpmSpan;
  }
  const int step = NiceStep((max - min + kMostPpmSteps - 1) / kMostPpmSteps);
  // low is rounded down and high rounded up to multiples of step, so grid lines land on both ends.
  return PpmAxis{min / step * step, (max + step - 1) / step * step, step};
}

std::chrono::seconds TimeSpanFor(Steady::duration oldestAge) {
  using std::chrono::minutes;
  const auto whole = std::chrono::ceil<minutes>(oldestAge);
  // 90 s rounds up to 2 minutes; a zero age, as passed when nothing is shown, is raised to 1
  // minute.
  return std::clamp(whole, minutes(1), std::chrono::duration_cast<minutes>(Co2Trend::kKeep));
}

QString MinutesSeconds(std::chrono::seconds beforeNow) {
  const auto total = beforeNow.count();
  if (total <= 0) return QStringLiteral("0:00");
  // Seconds are padded to two digits: 90 gives "-1:30", and 5 gives "-0:05".
  return QStringLiteral("-%1:%2").arg(total / 60).arg(total % 60, 2, 10, QLatin1Char('0'));
}

TrendChart::TrendChart(const Co2Trend& trend, QWidget* parent) : QWidget(parent), trend_(trend) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TrendChart::ShowAt(Steady::time_point now) {
  now_ = now;
  update();
}

QSize TrendChart::sizeHint() const { return {480, 200}; }

QSize TrendChart::minimumSizeHint() const { return {240, 140}; }

void TrendChart::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Window));

  const std::deque<Co2Reading>& readings = trend_.Readings();
  // Readings stamped after now_ are left out.
  const auto end = std::partition_point(readings.begin(), readings.end(),
                                        [&](const Co2Reading& r) { return r.at.steady <= now_; });
  std::chrono::seconds span = TimeSpanFor({});
  // front() is the oldest reading, and it is no later than now_ because the range up to end is not
  // empty.
  if (readings.begin() != end) span = TimeSpanFor(now_ - readings.front().at.steady);
  const Steady::time_point from = now_ - span;
  const auto begin = std::partition_point(readings.begin(), end,
                                          [&](const Co2Reading& r) { return r.at.steady < from; });
  const bool empty = begin == end;

  int lowest = 0;
  int highest = 0;
  if (!empty) {
    const auto [minIt, maxIt] = std::minmax_element(
        begin, end, [](const Co2Reading& a, const Co2Reading& b) { return a.ppm < b.ppm; });
    lowest = minIt->ppm;
    highest = maxIt->ppm;
  }
  const PpmAxis axis = PpmAxisFor(lowest, highest);

  const QFontMetrics metrics(font());
  const int lineHeight = metrics.height();
  const QString ppmTitle = QStringLiteral("ppm");
  const int labelWidth = std::max(metrics.horizontalAdvance(QString::number(axis.high)),
                                  metrics.horizontalAdvance(ppmTitle));
  // Space is left for the ppm labels on the left, the title above, half the widest time label on
  // the right, and two text lines below.
  const QRectF plot(QPointF(labelWidth + 8, lineHeight + 4),
                    QPointF(width() - metrics.horizontalAdvance(QStringLiteral("-10:00")) / 2 - 4,
                            height() - 2 * lineHeight - 6));
  if (plot.width() < 20 || plot.height() < 20) return;

  painter.fillRect(plot, kPlotBackground);
  const QColor text = palette().color(QPalette::WindowText);

  // The ppm axis: grid lines and labels, its title above it.
  const double ppmRange = axis.high - axis.low;
  // ppmRange is at least 10 and never zero, because the axis spans at least kLeastPpmSpan.
  auto yOf = [&](int ppm) { return plot.bottom() - (ppm - axis.low) / ppmRange * plot.height(); };
  for (int ppm = axis.low; ppm <= axis.high; ppm += axis.step) {
    const double y = yOf(ppm);
    painter.setPen(kGrid);
    painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    painter.setPen(text);
    painter.drawText(QRectF(0, y - lineHeight / 2.0, labelWidth + 4, lineHeight),
                     Qt::AlignRight | Qt::AlignVCenter, QString::number(ppm));
  }
  painter.drawText(QRectF(0, 0, labelWidth + 4, lineHeight), Qt::AlignRight | Qt::AlignVCenter,
                   ppmTitle);

  // The time axis, ending now at the right edge.
  const double spanSeconds = std::chrono::duration<double>(span).count();
  const std::chrono::seconds step = TimeStep(span);
  for (std::chrono::seconds before{0}; before <= span; before += step) {
    // Steps count back from now at the right edge; a 2-minute span puts lines every 30 s, five in
    // all.
    const double x = plot.right() - before.count() / spanSeconds * plot.width();
    painter.setPen(kGrid);
    painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
    painter.setPen(text);
    const QString label = MinutesSeconds(before);
    const double labelHalf = metrics.horizontalAdvance(label) / 2.0;
    painter.drawText(QRectF(x - labelHalf, plot.bottom() + 2, 2 * labelHalf, lineHeight),
                     Qt::AlignCenter, label);
  }
  painter.drawText(QRectF(plot.left(), plot.bottom() + 2 + lineHeight, plot.width(), lineHeight),
                   Qt::AlignCenter, QStringLiteral("时间（分:秒）"));
  painter.setPen(kFrame);
  painter.drawRect(plot);

  if (empty) {
    painter.setPen(text);
    painter.drawText(plot, Qt::AlignCenter, QStringLiteral("无读数"));
    return;
  }

  painter.setRenderHint(QPainter::Antialiasing);
  // The clip is one pixel wider than the plot, so strokes on the frame stay whole while nothing
  // spills into the labels.
  painter.setClipRect(plot.adjusted(-1, -1, 1, 1));
  painter.setPen(QPen(kLine, 1.5));
  painter.setBrush(kLine);
  auto xOf = [&](Steady::time_point at) {
    return plot.left() +
           std::chrono::duration<double>(at - from).count() / spanSeconds * plot.width();
  };

  QPolygonF line;
  Column column;
  int columnIndex = INT_MIN;
  auto closeColumn = [&] {
    if (columnIndex == INT_MIN) return;
    // A lone reading yields four equal points; many readings keep the column's vertical extent
    // with just four points.
    for (const int ppm : {column.first, column.min, column.max, column.last})
      line << QPointF(column.x, yOf(ppm));
  };
  // A dot at the end of each joined run marks the newest reading and a lone one.
  auto drawRun = [&] {
    closeColumn();
    columnIndex = INT_MIN;
    if (line.isEmpty()) return;
    painter.drawPolyline(line);
    painter.drawEllipse(line.back(), 2.0, 2.0);
    line.clear();
  };
  Steady::time_point previous{};
  for (auto it = begin; it != end; ++it) {
    // A gap over 65 s ends the run: readings 70 s apart are drawn as two runs, each with its own
    // end dot.
    if (it != begin && it->at.steady - previous > kLongestJoin) drawRun();
    previous = it->at.steady;
    const double x = xOf(it->at.steady);
    const int index = static_cast<int>(std::floor(x));
    const int ppm = it->ppm;
    if (index != columnIndex) {
      closeColumn();
      columnIndex = index;
      column = Column{x, ppm, ppm, ppm, ppm};
    } else {
      column.min = std::min(column.min, ppm);
      column.max = std::max(column.max, ppm);
      column.last = ppm;
    }
  }
  drawRun();
}
