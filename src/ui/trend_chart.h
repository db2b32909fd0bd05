// The CO2 readings drawn as a line against time, the time axis ending at the
// moment last shown and the ppm axis following the data. Drawn with QPainter
// rather than Qt Charts: no new dependency, and a repaint is one pass over the
// readings on screen, at most four points per pixel column.
#pragma once

#include <QString>
#include <QWidget>
#include <chrono>

class Co2Trend;

// The ppm axis: from low to high in labelled steps of 1, 2 or 5 x 10^n. It
// holds every value from min to max, at least 10 ppm high, never below 0.
struct PpmAxis {
  int low = 0;
  int high = 0;
  int step = 0;
};
PpmAxis PpmAxisFor(int min, int max);

// The time the axis covers: the oldest reading's age rounded up to whole
// minutes, from 1 to 10, so the first minutes of a run are not squeezed into
// one edge and the scale changes at most once a minute.
std::chrono::seconds TimeSpanFor(std::chrono::steady_clock::duration oldestAge);

// A time axis label, the time before now as minutes:seconds: "-1:30", "0:00".
QString MinutesSeconds(std::chrono::seconds beforeNow);

class TrendChart : public QWidget {
  Q_OBJECT

 public:
  explicit TrendChart(const Co2Trend& trend, QWidget* parent = nullptr);

  // Draws the trend as it stands with the time axis ending at now.
  void ShowAt(std::chrono::steady_clock::time_point now);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const Co2Trend& trend_;
  std::chrono::steady_clock::time_point now_{};
};
