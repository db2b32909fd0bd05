// Instruments that watch the tool's window from outside: its events, its
// public controls and the SerialComm port it was given, never its handlers.
#pragma once

#include <QObject>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "serial/serial_comm.h"

class frmMain;
class QEvent;
class QWidget;

// The tool's own port with a stopwatch hand on Output(): it notes when the
// request frame has been handed to the driver, which no event shows.
// Everything else passes straight through, signals included.
class TimedPort : public SerialComm {
 public:
  explicit TimedPort(std::unique_ptr<SerialComm> inner);

  // Called each time Output() has returned from the real port.
  void OnOutput(std::function<void()> callback) { onOutput_ = std::move(callback); }

  bool setCommPort(qint16 n) override { return inner_->setCommPort(n); }
  qint16 CommPort() const override { return inner_->CommPort(); }
  bool setSettings(const QString& settings) override { return inner_->setSettings(settings); }
  QString Settings() const override { return inner_->Settings(); }
  bool setPortOpen(bool open) override { return inner_->setPortOpen(open); }
  bool PortOpen() const override { return inner_->PortOpen(); }
  void setInputMode(int mode) override { inner_->setInputMode(mode); }
  void setInputLen(int len) override { inner_->setInputLen(len); }
  void setInBufferCount(int count) override { inner_->setInBufferCount(count); }
  void setOutBufferCount(int count) override { inner_->setOutBufferCount(count); }
  void setSThreshold(int threshold) override { inner_->setSThreshold(threshold); }
  void setRThreshold(int threshold) override { inner_->setRThreshold(threshold); }
  int RThreshold() const override { return inner_->RThreshold(); }
  int InBufferCount() const override { return inner_->InBufferCount(); }
  void Output(const QByteArray& bytes) override;
  QByteArray Input() override { return inner_->Input(); }
  int CommEvent() const override { return inner_->CommEvent(); }
  std::optional<int> TakeEvent() override { return inner_->TakeEvent(); }
  void InjectEvent(int code) override { inner_->InjectEvent(code); }

 private:
  std::unique_ptr<SerialComm> inner_;
  std::function<void()> onOutput_;
};

// Times each poll of the window, from the tick to the reading in txtValue(0),
// splits that time where the window hands over to the line and back, and
// counts what was painted.
//
// The tick is stamped by an event filter: it sees Timer2's timer event before
// QTimer emits timeout, so the window's own work for the tick (checks,
// building and sending the frame) is inside the figure. A slot on timeout
// would run after the window's slot and leave that work out. Such a slot,
// connected after the window's, stamps the end of the window's tick handler;
// FrameSent() stamps the moment the request went to the driver.
//
// The reply is noticed when the port's read notifier fires (the event loop
// saw the descriptor readable). The end is stamped by a slot on eventPending
// connected after the window's: it runs once the window's handler has put the
// reading in the box. When the window had to put the event off (a handler was
// running), the moment the box changed is used instead.
class PollRecorder : public QObject {
 public:
  using Clock = std::chrono::steady_clock;

  // Call once the window's own connections are made, that is after its
  // constructor. Watches every event of the application while it lives.
  PollRecorder(frmMain& window, TimedPort& port);
  ~PollRecorder() override;

  std::int64_t Ticks() const { return ticks_; }
  // Called after each reading is taken.
  void OnReading(std::function<void()> callback) { onReading_ = std::move(callback); }
  // Everything recorded, as result lines.
  void Print() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Painted {
    std::string name;
    std::int64_t count = 0;
  };

  void tick(Clock::time_point now);
  void frameSent();
  void tickHandled();
  void readingShown(const QString& text);
  void eventHandled();
  void takeReading(Clock::time_point end);
  void painted(QObject* widget);

  frmMain& window_;
  TimedPort& port_;
  Clock::time_point tickAt_{};
  Clock::time_point sentAt_{};
  Clock::time_point handledAt_{};
  Clock::time_point noticedAt_{};
  Clock::time_point shownAt_{};
  bool awaiting_ = false;
  bool noticed_ = false;
  bool repainted_ = false;
  bool inPass_ = false;  // within a run of paint events
  bool shown_ = false;
  std::int64_t shownValue_ = 0;
  std::int64_t lastValue_ = -1;
  std::int64_t ticks_ = 0;
  std::int64_t readings_ = 0;
  std::int64_t outOfStep_ = 0;
  std::int64_t deferred_ = 0;
  std::int64_t repaintedFirst_ = 0;
  std::int64_t passes_ = 0;
  std::unordered_map<const QObject*, Painted> paints_;
  std::vector<std::int64_t> roundTripNs_;
  std::vector<std::int64_t> toFrameNs_;
  std::vector<std::int64_t> afterFrameNs_;
  std::vector<std::int64_t> waitNs_;
  std::vector<std::int64_t> receiveNs_;
  std::vector<std::int64_t> sentAtNs_;  // steady clock, every request
  std::function<void()> onReading_;
};

// Calls `painted` once, with the time the first paint of `window` had ended:
// the moment a user would see it.
class FirstPaint : public QObject {
 public:
  FirstPaint(QWidget& window, std::function<void(std::chrono::steady_clock::time_point)> painted);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget& window_;
  std::function<void(std::chrono::steady_clock::time_point)> painted_;
  bool seen_ = false;
};

// Runs the event loop until `done` or `ms` have passed; false on the latter.
bool WaitUntil(const std::function<bool()>& done, int ms);

// What the process used while its event loop ran `ms` with nothing to do,
// after a short pause that lets the repaints still due from earlier work
// finish.
struct IdleSample {
  std::int64_t cpuNs = 0;
  std::int64_t wallNs = 0;
  std::int64_t wakeUps = 0;
};
IdleSample MeasureIdle(std::int64_t ms);

// Makes `window` the active one, as a click on it would; false if the
// platform would not.
bool ActivateWindow(QWidget& window);
// Shows `other` and makes it the active one, as when the user turns to
// another program; false if `window` stayed active.
bool MakeAnotherWindowActive(QWidget& window, QWidget& other);
