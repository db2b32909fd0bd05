#include "idle_probe.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <chrono>

#include "process_usage.h"

namespace {

// Lets the repaint after the last reply and the stop click finish, so the idle
// figure is that of the steady state.
constexpr int kSettleMs = 500;

void RunEventLoopFor(std::int64_t ms) {
  QEventLoop loop;
  QTimer::singleShot(static_cast<int>(ms), Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace

IdleSample MeasureIdle(std::int64_t ms) {
  using Clock = std::chrono::steady_clock;
  RunEventLoopFor(kSettleMs);
  const ProcessUsage start = CurrentUsage();
  const Clock::time_point startAt = Clock::now();
  RunEventLoopFor(ms);
  const ProcessUsage used = UsageSince(CurrentUsage(), start);
  IdleSample sample;
  sample.cpuNs = used.cpuNs;
  sample.wallNs =
      std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - startAt).count();
  sample.wakeUps = used.wakeUps;
  return sample;
}

bool MakeAnotherWindowActive(QWidget& window, QWidget& other) {
  other.setWindowTitle(QStringLiteral("elsewhere"));
  other.resize(200, 100);
  other.show();
  other.activateWindow();
  RunEventLoopFor(kSettleMs);
  return QApplication::activeWindow() != &window;
}
