/*
 * Times each poll of the tool's window in stages. An application-wide event filter marks the
 * Timer2 tick and the first read notification, and connected slots mark the end of the tick
 * handler, new text in the first value box and the end of the port's event handling. FrameSent is
 * called from outside when the request goes out. A reading is taken when port handling ends after
 * the text changed; otherwise it is taken at the next tick, counted as deferred.
 */
#include "poll_recorder.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QSocketNotifier>

#include "app/frm_main.h"
#include "reading_sequence.h"

namespace {

std::int64_t Between(PollRecorder::Clock::time_point start, PollRecorder::Clock::time_point end) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count();
}

bool IsReadNotifier(QObject* watched) {
  const auto* notifier = qobject_cast<QSocketNotifier*>(watched);
  return notifier != nullptr && notifier->type() == QSocketNotifier::Read;
}

}  // namespace

PollRecorder::PollRecorder(frmMain& window) : window_(window) {
  QCoreApplication::instance()->installEventFilter(this);
  // Qt calls slots in connection order, so this one runs after any the window connected earlier.
  connect(&window.Timer2, &QTimer::timeout, this, &PollRecorder::tickHandled);
  connect(&window.MSComm1, &SerialComm::eventPending, this, &PollRecorder::eventHandled);
  connect(window.ui.txtValue[0], &QLineEdit::textChanged, this, &PollRecorder::readingShown);
}

PollRecorder::~PollRecorder() { QCoreApplication::instance()->removeEventFilter(this); }

bool PollRecorder::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Timer:
      if (watched == &window_.Timer2) tick(Clock::now());
      break;
    case QEvent::SockAct:
      // The port is the only descriptor the window reads.
      if (awaiting_ && !noticed_ && IsReadNotifier(watched)) {
        noticedAt_ = Clock::now();
        noticed_ = true;
      }
      break;
    case QEvent::UpdateRequest:
      if (awaiting_ && !noticed_ && watched == &window_) repainted_ = true;
      break;
    default:
      break;
  }
  // Returns false so every event still reaches its receiver.
  return false;
}

void PollRecorder::tick(Clock::time_point now) {
  if (shown_) {  // the last reading came by the deferred path
    ++deferred_;
    takeReading(shownAt_);
  }
  tickAt_ = now;
  // sentAt_ and handledAt_ start at the tick, so a stage whose hook never fires counts 0.
  sentAt_ = now;
  handledAt_ = now;
  awaiting_ = true;
  noticed_ = false;
  repainted_ = false;
  ++ticks_;
}

void PollRecorder::FrameSent() {
  if (awaiting_) sentAt_ = Clock::now();
}

void PollRecorder::tickHandled() {
  if (awaiting_) handledAt_ = Clock::now();
}

void PollRecorder::readingShown(const QString& text) {
  if (!awaiting_) return;
  shownAt_ = Clock::now();
  shownValue_ = text.toLongLong();
  shown_ = true;
}

void PollRecorder::eventHandled() {
  if (shown_) takeReading(Clock::now());
}

void PollRecorder::takeReading(Clock::time_point end) {
  shown_ = false;
  awaiting_ = false;
  ++readings_;
  // While lastValue_ is negative, no comparison is made.
  if (lastValue_ >= 0 && !FollowsOn(lastValue_, shownValue_)) ++outOfStep_;
  lastValue_ = shownValue_;
  if (repainted_) ++repaintedFirst_;
  // Without a noticed read, wait runs to end and receive is 0. The stages chain tick, sent,
  // handled, noticed and end, so they add up to the round trip.
  const Clock::time_point noticed = noticed_ ? noticedAt_ : end;
  stages_.roundTripNs.push_back(Between(tickAt_, end));
  stages_.toFrameNs.push_back(Between(tickAt_, sentAt_));
  stages_.afterFrameNs.push_back(Between(sentAt_, handledAt_));
  stages_.waitNs.push_back(Between(handledAt_, noticed));
  stages_.receiveNs.push_back(Between(noticed, end));
  if (onReading_) onReading_();
}
