/*
 * Builds the diagnostics panel and keeps its controls in step with its traffic log and CO2 trend
 * using three single-shot timers. The Note calls always feed the core. Only while the panel is
 * visible do they touch timers: a log change starts the refresh timer when the list lags the log,
 * and re-arms the advance timer for the log's next due moment, whose expiry advances the log and
 * repeats the check. The refresh timer redraws the list and statistics, and the trend as well when
 * readings came in. Showing the panel runs Refresh at once; hiding it stops every timer.
 */
#include "ui/diagnostics_panel.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <climits>
#include <span>

#include "ui/traffic_list.h"
#include "ui/trend_chart.h"

#include "ui/named.h"

namespace {

using Steady = std::chrono::steady_clock;

// Whatever the byte rate, this caps the list and statistics at four redraws a second.
constexpr std::chrono::milliseconds kRefreshDelay{250};
constexpr std::chrono::seconds kTrendTick{1};

QPushButton* Button(QWidget* parent, const QString& name, const QString& text) {
  return Named(new QPushButton(text, parent), name, text);
}

QGroupBox* Group(QWidget* parent, const QString& name, const QString& caption) {
  return Named(new QGroupBox(caption, parent), name, caption);
}

// Reinterprets the characters as unsigned bytes in place; the span points into the caller's
// buffer.
std::span<const std::uint8_t> AsBytes(QByteArrayView bytes) {
  return {reinterpret_cast<const std::uint8_t*>(bytes.data()),
          static_cast<std::size_t>(bytes.size())};
}

// Delay for QTimer::start in whole milliseconds, rounded up so the timer never fires before `due`:
// 3.2 ms left gives 4. A due time already past gives 0, and a wait beyond int's range is clamped
// to INT_MAX.
int MillisecondsUntil(Steady::time_point due, Steady::time_point now) {
  if (due <= now) return 0;
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(due - now).count();
  return wait > INT_MAX ? INT_MAX : static_cast<int>(wait);
}

QString PpmText(int ppm) { return QStringLiteral("%1 ppm").arg(ppm); }

QString TrendStatsText(const Co2Stats& stats) {
  // With no readings the label says so rather than showing zeros.
  if (stats.count == 0) return QStringLiteral("最近 30 秒无读数");
  return QStringLiteral("最近 30 秒\n当前 %1\n最低 %2\n最高 %3\n平均 %4 ppm\n跨度 %5\n%6")
      .arg(PpmText(stats.current), PpmText(stats.min), PpmText(stats.max),
           QString::number(stats.mean, 'f', 1), PpmText(stats.span),
           QString::fromStdString(StabilityText(stats.stable)));
}

// Skips setText when nothing changed, since the trend is redrawn every second whether or not its
// figures moved.
void SetTextIfChanged(QLabel* label, const QString& text) {
  if (label->text() != text) label->setText(text);
}

}  // namespace

// Both clocks are read back to back, so the two fields describe one moment.
Stamp StampNow() { return Stamp{Steady::now(), std::chrono::system_clock::now()}; }

DiagnosticsPanel::DiagnosticsPanel(QWidget* parent, Clock clock)
    : QWidget(parent), clock_(std::move(clock)) {
  Named(this, QStringLiteral("pnlDiagnostics"), QStringLiteral("诊断"));
  build();

  // Single shot: armAdvance starts it afresh for each due moment the log reports.
  advanceTimer_.setSingleShot(true);
  // A silence of a few milliseconds ends a reply; a coarse timer could fire early.
  advanceTimer_.setTimerType(Qt::PreciseTimer);
  connect(&advanceTimer_, &QTimer::timeout, this, &DiagnosticsPanel::onAdvanceDue);

  refreshTimer_.setSingleShot(true);
  refreshTimer_.setInterval(kRefreshDelay);
  // The trend is redrawn here only when NoteReading flagged new readings; otherwise the trend
  // timer keeps it current.
  connect(&refreshTimer_, &QTimer::timeout, this, [this] {
    showLog();
    if (readingsArrived_) showTrend();
  });

  // showTrend restarts this timer, so the ticks go on only while the trend holds readings and the
  // panel is visible.
  trendTimer_.setSingleShot(true);
  trendTimer_.setInterval(kTrendTick);
  connect(&trendTimer_, &QTimer::timeout, this, &DiagnosticsPanel::showTrend);
}

void DiagnosticsPanel::build() {
  ui_.fraTraffic = Group(this, QStringLiteral("fraTraffic"), QStringLiteral("通讯记录"));
  ui_.lstTraffic = Named(new TrafficList(ui_.fraTraffic), QStringLiteral("lstTraffic"),
                         QStringLiteral("通讯记录"));
  ui_.cmdCopyLog = Button(ui_.fraTraffic, QStringLiteral("cmdCopyLog"), QStringLiteral("复制"));
  ui_.cmdClearLog = Button(ui_.fraTraffic, QStringLiteral("cmdClearLog"), QStringLiteral("清空"));
  auto* logButtons = new QHBoxLayout;
  logButtons->addStretch(1);
  logButtons->addWidget(ui_.cmdCopyLog);
  logButtons->addWidget(ui_.cmdClearLog);
  auto* trafficLayout = new QVBoxLayout(ui_.fraTraffic);
  trafficLayout->addWidget(ui_.lstTraffic, 1);
  trafficLayout->addLayout(logButtons);

  ui_.fraLinkStats = Group(this, QStringLiteral("fraLinkStats"), QStringLiteral("链路统计"));
  ui_.lblLinkStats =
      Named(new QLabel(QString::fromStdString(log_.Stats().Summary()), ui_.fraLinkStats),
            QStringLiteral("lblLinkStats"));
  ui_.lblLinkStats->setWordWrap(true);
  ui_.lblLinkStats->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // Room for the summary's two lines from the start, so a longer one later
  // does not push the other groups about.
  ui_.lblLinkStats->setMinimumHeight(2 * ui_.lblLinkStats->fontMetrics().lineSpacing());
  auto* statsLayout = new QVBoxLayout(ui_.fraLinkStats);
  statsLayout->addWidget(ui_.lblLinkStats);

  ui_.fraTrend = Group(this, QStringLiteral("fraTrend"), QStringLiteral("二氧化碳趋势"));
  ui_.picTrend = Named(new TrendChart(trend_, ui_.fraTrend), QStringLiteral("picTrend"));
  ui_.lblTrendStats = Named(new QLabel(ui_.fraTrend), QStringLiteral("lblTrendStats"));
  ui_.lblTrendStats->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  ui_.lblTrendStats->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // Wide enough for the mean line at its largest 16-bit value, plus 8 pixels of margin.
  ui_.lblTrendStats->setMinimumWidth(
      ui_.lblTrendStats->fontMetrics().horizontalAdvance(QStringLiteral("平均 65535.0 ppm")) + 8);
  ui_.cmdCopyTrend =
      Button(ui_.fraTrend, QStringLiteral("cmdCopyTrend"), QStringLiteral("复制数据"));
  auto* trendSide = new QVBoxLayout;
  trendSide->addWidget(ui_.lblTrendStats, 1);
  trendSide->addWidget(ui_.cmdCopyTrend);
  auto* trendLayout = new QHBoxLayout(ui_.fraTrend);
  trendLayout->addWidget(ui_.picTrend, 1);
  trendLayout->addLayout(trendSide);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(ui_.fraTraffic, 3);
  layout->addWidget(ui_.fraLinkStats);
  layout->addWidget(ui_.fraTrend, 2);

  connect(ui_.cmdCopyLog, &QPushButton::clicked, this, &DiagnosticsPanel::copyLog);
  connect(ui_.cmdClearLog, &QPushButton::clicked, this, &DiagnosticsPanel::clearLog);
  connect(ui_.cmdCopyTrend, &QPushButton::clicked, this, &DiagnosticsPanel::copyTrend);

  // Fills the trend label once before the panel is first shown. The panel is not visible yet, so
  // the trend timer stays stopped.
  showTrend();
}

void DiagnosticsPanel::NoteSent(QByteArrayView frame, const Stamp& at) {
  // The log is fed even while hidden; afterLogChange then returns early, and the Refresh in
  // showEvent catches up.
  log_.Sent(AsBytes(frame), at);
  afterLogChange();
}

void DiagnosticsPanel::NoteBytes(QByteArrayView chunk, const Stamp& at) {
  log_.Received(AsBytes(chunk), at);
  afterLogChange();
}

void DiagnosticsPanel::NoteReading(std::uint16_t ppm, const Stamp& at) {
  // The reading joins the trend even while hidden. While shown, a burst of readings costs one
  // redraw through the refresh timer rather than one each.
  trend_.Add(ppm, at);
  if (!isVisible()) return;
  readingsArrived_ = true;
  if (!refreshTimer_.isActive()) refreshTimer_.start();
}

void DiagnosticsPanel::SetBaud(int baud) {
  // While hidden only the rate is stored; the Refresh on showing re-arms the advance timer with
  // it.
  log_.SetBaud(baud);
  // A new silence moves the end of a reply still open.
  if (isVisible()) armAdvance();
}

void DiagnosticsPanel::Refresh() {
  // Everything is redrawn below, so a pending collected update would only repeat it.
  refreshTimer_.stop();
  // The log advances before showLog, so replies ended by silence and requests gone unanswered are
  // already closed when the list is drawn.
  log_.Advance(clock_().steady);
  showLog();
  // Arms for the next due moment after those just closed.
  armAdvance();
  showTrend();
}

void DiagnosticsPanel::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  Refresh();
}

void DiagnosticsPanel::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // The due time is dropped together with the timer, so nothing stale is left while hidden.
  advanceTimer_.stop();
  armedFor_.reset();
  refreshTimer_.stop();
  trendTimer_.stop();
}

void DiagnosticsPanel::afterLogChange() {
  if (!isVisible()) return;
  // Bytes in the middle of a reply change no line and no count.
  if (ui_.lstTraffic->Behind(log_) && !refreshTimer_.isActive()) refreshTimer_.start();
  armAdvance();
}

void DiagnosticsPanel::armAdvance() {
  const std::optional<Steady::time_point> due = log_.NextDue();
  // Nothing is pending in the log, so no timer is needed.
  if (!due) {
    advanceTimer_.stop();
    armedFor_.reset();
    return;
  }
  // The timer already waits for this same moment, so it is left running.
  if (due == armedFor_ && advanceTimer_.isActive()) return;
  armedFor_ = due;
  advanceTimer_.start(MillisecondsUntil(*due, clock_().steady));
}

void DiagnosticsPanel::onAdvanceDue() {
  // The timer has fired, so nothing is armed. After advancing, afterLogChange arms the next due
  // moment, if the log has one.
  armedFor_.reset();
  log_.Advance(clock_().steady);
  afterLogChange();
}

void DiagnosticsPanel::showLog() {
  ui_.lstTraffic->CatchUp(log_);
  SetTextIfChanged(ui_.lblLinkStats, QString::fromStdString(log_.Stats().Summary()));
}

void DiagnosticsPanel::showTrend() {
  // Cleared first, so a reading noted after this redraw flags the next one.
  readingsArrived_ = false;
  const Steady::time_point now = clock_().steady;
  // Stale readings are dropped before the figures are computed, so the label and the chart agree.
  trend_.Advance(now);
  const Co2Stats stats = trend_.Stats(now);
  SetTextIfChanged(ui_.lblTrendStats, TrendStatsText(stats));
  const QString description = QString::fromStdString(Co2Description(stats));
  // The stats description is the chart's accessible name, so assistive tools read the same figures
  // as the label.
  if (ui_.picTrend->accessibleName() != description) ui_.picTrend->setAccessibleName(description);
  ui_.picTrend->ShowAt(now);
  // The time axis moves on only while there is something on it to move.
  if (isVisible() && !trend_.Readings().empty()) {
    trendTimer_.start();
  } else {
    trendTimer_.stop();
  }
}

void DiagnosticsPanel::copyLog() {
  // Refresh first, so the clipboard includes replies just closed by silence and matches the list.
  Refresh();
  QApplication::clipboard()->setText(QString::fromStdString(log_.Text()));
}

void DiagnosticsPanel::clearLog() {
  log_.Clear();
  // The list is reset along with the log, so it does not compare itself with lines that no longer
  // exist. showLog then updates the statistics label, and armAdvance re-arms or stops the timer
  // for the emptied log.
  ui_.lstTraffic->Reset();
  showLog();
  armAdvance();
}

void DiagnosticsPanel::copyTrend() {
  // Advancing first drops readings past the window, so the CSV matches the chart.
  trend_.Advance(clock_().steady);
  QApplication::clipboard()->setText(QString::fromStdString(trend_.Csv()));
}
