// Times each poll of the window, from the tick to the reading in txtValue(0),
// and splits that time where the window hands over to the line and back.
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
#pragma once

#include <QObject>
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

class frmMain;
class QEvent;

struct PollStages {
  std::vector<std::int64_t> roundTripNs;   // tick -> reading in the box
  std::vector<std::int64_t> toFrameNs;     // tick -> request handed to the driver
  std::vector<std::int64_t> afterFrameNs;  // -> the window's tick handler done
  std::vector<std::int64_t> waitNs;        // -> reply noticed by the event loop
  std::vector<std::int64_t> receiveNs;     // -> reading in the box
};

class PollRecorder : public QObject {
 public:
  using Clock = std::chrono::steady_clock;

  // Call once the window's own connections are made, that is after its
  // constructor. Watches every event of the application while it lives.
  explicit PollRecorder(frmMain& window);
  ~PollRecorder() override;

  std::int64_t Ticks() const { return ticks_; }
  std::int64_t Readings() const { return readings_; }
  // Readings that were not the one following the previous: a lost or late reply.
  std::int64_t OutOfStep() const { return outOfStep_; }
  // Readings the window put off past the end of its eventPending slot.
  std::int64_t Deferred() const { return deferred_; }
  // Polls in which the window was repainted before the reply was noticed.
  std::int64_t RepaintedFirst() const { return repaintedFirst_; }
  const PollStages& Stages() const { return stages_; }

  // To be called when the window's port has written the request.
  void FrameSent();

  // Called after each reading is taken.
  void OnReading(std::function<void()> callback) { onReading_ = std::move(callback); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void tick(Clock::time_point now);
  void tickHandled();
  void readingShown(const QString& text);
  void eventHandled();
  void takeReading(Clock::time_point end);

  frmMain& window_;
  Clock::time_point tickAt_{};
  Clock::time_point sentAt_{};
  Clock::time_point handledAt_{};
  Clock::time_point noticedAt_{};
  Clock::time_point shownAt_{};
  bool awaiting_ = false;
  bool noticed_ = false;
  bool repainted_ = false;
  bool shown_ = false;
  std::int64_t shownValue_ = 0;
  std::int64_t lastValue_ = -1;
  std::int64_t ticks_ = 0;
  std::int64_t readings_ = 0;
  std::int64_t outOfStep_ = 0;
  std::int64_t deferred_ = 0;
  std::int64_t repaintedFirst_ = 0;
  PollStages stages_;
  std::function<void()> onReading_;
};
