#include "window_probes.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QLineEdit>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <iostream>

#include "app/frm_main.h"
#include "processes.h"
#include "roles.h"

// ---- TimedPort ----------------------------------------------------------

TimedPort::TimedPort(std::unique_ptr<SerialComm> inner) : inner_(std::move(inner)) {
  // Direct, so the window sees the event exactly when it would without us.
  connect(inner_.get(), &SerialComm::eventPending, this, &SerialComm::eventPending,
          Qt::DirectConnection);
}

void TimedPort::Output(const QByteArray& bytes) {
  inner_->Output(bytes);
  if (onOutput_) onOutput_();
}

// ---- PollRecorder -------------------------------------------------------

namespace {

bool IsReadNotifier(QObject* watched) {
  const auto* notifier = qobject_cast<QSocketNotifier*>(watched);
  return notifier != nullptr && notifier->type() == QSocketNotifier::Read;
}

// The control's own name, or for the toolkit's inner parts (a text box's
// viewport) the control's name and the part's class.
std::string WidgetName(const QObject* widget) {
  const QString name = widget->objectName();
  if (!name.isEmpty() && !name.startsWith(QStringLiteral("qt_"))) return name.toStdString();
  const std::string part = widget->metaObject()->className();
  return widget->parent() == nullptr ? part : WidgetName(widget->parent()) + "/" + part;
}

}  // namespace

PollRecorder::PollRecorder(frmMain& window, TimedPort& port) : window_(window), port_(port) {
  QCoreApplication::instance()->installEventFilter(this);
  port.OnOutput([this] { frameSent(); });
  connect(&window.Timer2, &QTimer::timeout, this, &PollRecorder::tickHandled);
  connect(&window.MSComm1, &SerialComm::eventPending, this, &PollRecorder::eventHandled);
  connect(window.ui.txtValue[0], &QLineEdit::textChanged, this, &PollRecorder::readingShown);
}

PollRecorder::~PollRecorder() {
  port_.OnOutput({});
  QCoreApplication::instance()->removeEventFilter(this);
}

bool PollRecorder::eventFilter(QObject* watched, QEvent* event) {
  // A repaint pass is a run of paint events with nothing else in between. The
  // window's own UpdateRequest is no sign of one: the window may hold it back
  // to paint later, with more changes.
  if (event->type() != QEvent::Paint) inPass_ = false;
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
    case QEvent::Paint:
      painted(watched);
      break;
    default:
      break;
  }
  return false;
}

void PollRecorder::painted(QObject* widget) {
  if (!widget->isWidgetType() || static_cast<QWidget*>(widget)->window() != &window_) return;
  if (!inPass_) {
    inPass_ = true;
    ++passes_;
    if (awaiting_ && !noticed_) repainted_ = true;
  }
  Painted& count = paints_[widget];
  if (count.count++ == 0) count.name = WidgetName(widget);
}

void PollRecorder::tick(Clock::time_point now) {
  if (shown_) {  // the last reading came by the deferred path
    ++deferred_;
    takeReading(shownAt_);
  }
  tickAt_ = now;
  sentAt_ = now;
  handledAt_ = now;
  awaiting_ = true;
  noticed_ = false;
  repainted_ = false;
  ++ticks_;
}

void PollRecorder::frameSent() {
  if (!awaiting_) return;
  sentAt_ = Clock::now();
  sentAtNs_.push_back(std::chrono::nanoseconds(sentAt_.time_since_epoch()).count());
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
  if (lastValue_ >= 0 && !FollowsOn(lastValue_, shownValue_)) ++outOfStep_;
  lastValue_ = shownValue_;
  if (repainted_) ++repaintedFirst_;
  const Clock::time_point noticed = noticed_ ? noticedAt_ : end;
  roundTripNs_.push_back(NanosecondsBetween(tickAt_, end));
  toFrameNs_.push_back(NanosecondsBetween(tickAt_, sentAt_));
  afterFrameNs_.push_back(NanosecondsBetween(sentAt_, handledAt_));
  waitNs_.push_back(NanosecondsBetween(handledAt_, noticed));
  receiveNs_.push_back(NanosecondsBetween(noticed, end));
  if (onReading_) onReading_();
}

void PollRecorder::Print() const {
  std::int64_t paints = 0;
  for (const auto& [widget, count] : paints_) paints += count.count;
  std::cout << FormatResultLine("rtt_ns", roundTripNs_) << '\n'
            << FormatResultLine("to_frame_ns", toFrameNs_) << '\n'
            << FormatResultLine("after_frame_ns", afterFrameNs_) << '\n'
            << FormatResultLine("wait_ns", waitNs_) << '\n'
            << FormatResultLine("receive_ns", receiveNs_) << '\n'
            << FormatResultLine("sent_at_ns", sentAtNs_) << '\n'
            << FormatResultLine("repainted_first", repaintedFirst_) << '\n'
            << FormatResultLine("ticks", ticks_) << '\n'
            << FormatResultLine("readings", readings_) << '\n'
            << FormatResultLine("out_of_step", outOfStep_) << '\n'
            << FormatResultLine("deferred", deferred_) << '\n'
            << FormatResultLine("paints", paints) << '\n'
            << FormatResultLine("passes", passes_) << '\n';
  // Names have no blanks, so each fits a result line's key.
  std::unordered_map<std::string, std::int64_t> byName;
  for (const auto& [widget, count] : paints_) byName[count.name] += count.count;
  for (const auto& [name, count] : byName)
    std::cout << FormatResultLine("painted." + name, count) << '\n';
}

// ---- FirstPaint ---------------------------------------------------------

FirstPaint::FirstPaint(QWidget& window,
                       std::function<void(std::chrono::steady_clock::time_point)> painted)
    : window_(window), painted_(std::move(painted)) {
  window.installEventFilter(this);
}

bool FirstPaint::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &window_ && event->type() == QEvent::Paint && !seen_) {
    seen_ = true;
    // Queued, so it runs once this paint, its children's and the flush to the
    // screen are done.
    QMetaObject::invokeMethod(
        this, [this] { painted_(std::chrono::steady_clock::now()); }, Qt::QueuedConnection);
  }
  return false;
}

// ---- Idle ---------------------------------------------------------------

namespace {

// Lets the repaint after the last reply and the stop click finish, so the idle
// figure is that of the steady state.
constexpr int kSettleMs = 500;
constexpr int kActivateMs = 2000;

void RunEventLoopFor(std::int64_t ms) {
  QEventLoop loop;
  QTimer::singleShot(static_cast<int>(ms), Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec();
}

bool Exposed(const QWidget& window) {
  return window.windowHandle() != nullptr && window.windowHandle()->isExposed();
}

}  // namespace

bool WaitUntil(const std::function<bool()>& done, int ms) {
  constexpr int kStepMs = 10;
  for (int waited = 0; !done(); waited += kStepMs) {
    if (waited >= ms) return false;
    RunEventLoopFor(kStepMs);
  }
  return true;
}

IdleSample MeasureIdle(std::int64_t ms) {
  using Clock = std::chrono::steady_clock;
  RunEventLoopFor(kSettleMs);
  const ProcessUsage start = CurrentUsage();
  const Clock::time_point startAt = Clock::now();
  RunEventLoopFor(ms);
  const ProcessUsage used = UsageSince(CurrentUsage(), start);
  IdleSample sample;
  sample.cpuNs = used.cpuNs;
  sample.wallNs = NanosecondsBetween(startAt, Clock::now());
  sample.wakeUps = used.wakeUps;
  return sample;
}

bool ActivateWindow(QWidget& window) {
  // An X server without a window manager gives focus only to a window that
  // is mapped already.
  WaitUntil([&] { return Exposed(window); }, kActivateMs);
  window.activateWindow();
  return WaitUntil([&] { return QApplication::activeWindow() == &window; }, kActivateMs);
}

bool MakeAnotherWindowActive(QWidget& window, QWidget& other) {
  other.setWindowTitle(QStringLiteral("elsewhere"));
  other.resize(200, 100);
  other.show();
  ActivateWindow(other);
  RunEventLoopFor(kSettleMs);
  return QApplication::activeWindow() != &window;
}
