// Notices when a window has been painted for the first time: the moment a
// user would see it.
#pragma once

#include <QObject>
#include <chrono>
#include <functional>

class QWidget;

class FirstPaint : public QObject {
 public:
  using Clock = std::chrono::steady_clock;

  // `painted` runs once, with the time the first paint of `window` had ended.
  FirstPaint(QWidget& window, std::function<void(Clock::time_point)> painted);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget& window_;
  std::function<void(Clock::time_point)> painted_;
  bool seen_ = false;
};
