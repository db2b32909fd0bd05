// The diagnostics panel: why the module does not answer, and whether the
// reading is steady. A log of every frame sent and every reply with its
// verdict, the link statistics, and the CO2 trend of the last ten minutes.
// Nothing of it is saved, and it changes nothing outside itself.
//
// Feeding it (the window's wiring; every call is cheap and is made whether or
// not the panel is shown):
//
//   panel.NoteSent(frame, at)    each request frame written to the port; `at`
//                                is when its last byte left.
//   panel.NoteBytes(chunk, at)   every chunk of bytes as the port delivers it,
//                                `at` its arrival: a tap on the port itself
//                                (SerialComm::bytesArrived), ahead of the
//                                window's receive handler, so also the bytes
//                                that handler never reads (input discarded, a
//                                reply too late).
//   panel.NoteReading(ppm, at)   each reading decoded into txtValue(0).
//   panel.SetBaud(baud)          the line's rate, whenever the port is opened
//                                at one; it sets the silence that ends a reply.
//
// Frames and chunks are QByteArray or any other byte container. A Stamp is
// one moment on both clocks: steady time for intervals, wall time for people
// (StampNow() below); every stamp fed and the panel's clock must come from the
// same steady clock.
//
// While hidden the panel only feeds its core: no timer runs, no control
// changes. Shown, it catches up at once, and then runs only timers with
// something to do: one that fires when the log next has something due (a
// reply ended by silence, a request unanswered for 1 s), one that collects
// changes of the log and the statistics into at most four updates a second,
// and one that moves the trend's time axis on once a second while it holds
// readings.
#pragma once

#include <QByteArrayView>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "diag/co2_trend.h"
#include "diag/stamp.h"
#include "diag/traffic_log.h"

class QGroupBox;
class QLabel;
class QPushButton;
class TrafficList;
class TrendChart;

// The moment now on both clocks: the panel's clock unless a test gives another.
Stamp StampNow();

struct DiagnosticsControls {
  // "通讯记录"
  QGroupBox* fraTraffic = nullptr;
  TrafficList* lstTraffic = nullptr;
  QPushButton* cmdCopyLog = nullptr;   // every line to the clipboard
  QPushButton* cmdClearLog = nullptr;  // empties the log and the statistics

  // "链路统计"
  QGroupBox* fraLinkStats = nullptr;
  QLabel* lblLinkStats = nullptr;

  // "二氧化碳趋势"
  QGroupBox* fraTrend = nullptr;
  TrendChart* picTrend = nullptr;
  QLabel* lblTrendStats = nullptr;
  QPushButton* cmdCopyTrend = nullptr;  // the readings as CSV to the clipboard
};

class DiagnosticsPanel : public QWidget {
  Q_OBJECT

 public:
  using Clock = std::function<Stamp()>;

  explicit DiagnosticsPanel(QWidget* parent = nullptr, Clock clock = StampNow);

  void NoteSent(QByteArrayView frame, const Stamp& at);
  void NoteBytes(QByteArrayView chunk, const Stamp& at);
  void NoteReading(std::uint16_t ppm, const Stamp& at);
  void SetBaud(int baud);

  // Closes what has fallen due by the clock (a reply ended by silence, a
  // request unanswered, readings older than ten minutes) and brings every
  // control up to date at once. The timers do this piecemeal; a test calls it
  // after moving its clock.
  void Refresh();

  const DiagnosticsControls& Controls() const { return ui_; }
  const TrafficLog& Log() const { return log_; }
  const Co2Trend& Trend() const { return trend_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void build();
  void afterLogChange();
  void armAdvance();
  void onAdvanceDue();
  void showLog();
  void showTrend();
  void copyLog();
  void clearLog();
  void copyTrend();

  Clock clock_;
  TrafficLog log_;
  Co2Trend trend_;
  DiagnosticsControls ui_;

  QTimer advanceTimer_{this};  // when the log next has something due
  QTimer refreshTimer_{this};  // collects changes into a few updates a second
  QTimer trendTimer_{this};    // moves the trend's time axis on
  std::optional<std::chrono::steady_clock::time_point> armedFor_;
  bool readingsArrived_ = false;  // since the trend was last shown
};
