/*
 * Runs the real tool window under measurement. It wraps the tool's serial port in a TimedPort so
 * each sent frame can be timed, shows the window and checks that the port opened. It then drives
 * polling through the window's own buttons while PollRecorder timestamps each stage, and
 * afterwards measures idle cost with the window active and then behind another window. Every
 * figure goes to standard output as result lines. Polling comes first, peak memory is read before
 * the second window exists, and the behind-window idle runs last.
 */
#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>
#include <QWidget>
#include <iostream>
#include <memory>
#include <string>

#include "app/frm_main.h"
#include "idle_probe.h"
#include "poll_recorder.h"
#include "process_usage.h"
#include "result_lines.h"
#include "roles.h"
#include "serial/qt_serial_comm.h"
#include "timed_port.h"
#include "tool_application.h"
#include "ui/message_box.h"

namespace {

using Clock = std::chrono::steady_clock;

// Beyond the polls themselves, before a run that stalls is given up.
constexpr int kGraceMs = 10'000;

// Converts a steady_clock interval to whole nanoseconds.
std::int64_t NanosecondsBetween(Clock::time_point start, Clock::time_point end) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count();
}

// Polls until `polls` readings are in or the run stalls, and prints what it
// took. The recorder watches every event, so it goes before the idle part.
void PollAndPrint(frmMain& window, TimedPort& port, std::int64_t polls, std::int64_t intervalMs) {
  // The recorder exists before polling starts, and the port's output hook tells it the moment each
  // frame leaves.
  PollRecorder recorder(window);
  port.OnOutput([&recorder] { recorder.FrameSent(); });
  QEventLoop polling;
  bool stopping = false;
  recorder.OnReading([&] {
    // The loop is quit only once ticks reach `polls`, and `stopping` keeps later readings from
    // queueing a second quit. The quit is queued, so the loop ends after the current event returns
    // rather than inside the recorder's callback.
    if (recorder.Ticks() < polls || stopping) return;
    stopping = true;
    QMetaObject::invokeMethod(&polling, &QEventLoop::quit, Qt::QueuedConnection);
  });
  // The fallback allows polls × interval plus 10 s, so 1000 polls at 100 ms give 110,000 ms.
  QTimer::singleShot(static_cast<int>(polls * intervalMs + kGraceMs), &polling, &QEventLoop::quit);

  // The interval goes into the window's own text box, and polling starts and stops through its
  // buttons, so the tool's own code path is what gets measured.
  window.ui.txtTimerSet->setText(QString::number(intervalMs));
  const ProcessUsage start = CurrentUsage();
  const Clock::time_point startAt = Clock::now();
  window.ui.cmdOneM->click();
  polling.exec();
  window.ui.cmdStopOnce->click();
  // CPU and wall time span from the start click to just after the stop click.
  const ProcessUsage used = UsageSince(CurrentUsage(), start);
  const std::int64_t wallNs = NanosecondsBetween(startAt, Clock::now());
  // The hook captures `recorder`, which is destroyed when this function returns, so it is cleared
  // first.
  port.OnOutput({});

  const PollStages& stages = recorder.Stages();
  std::cout << FormatResultLine("rtt_ns", stages.roundTripNs) << '\n'
            << FormatResultLine("to_frame_ns", stages.toFrameNs) << '\n'
            << FormatResultLine("after_frame_ns", stages.afterFrameNs) << '\n'
            << FormatResultLine("wait_ns", stages.waitNs) << '\n'
            << FormatResultLine("receive_ns", stages.receiveNs) << '\n'
            << FormatResultLine("repainted_first", recorder.RepaintedFirst()) << '\n'
            << FormatResultLine("ticks", recorder.Ticks()) << '\n'
            << FormatResultLine("readings", recorder.Readings()) << '\n'
            << FormatResultLine("out_of_step", recorder.OutOfStep()) << '\n'
            << FormatResultLine("deferred", recorder.Deferred()) << '\n'
            << FormatResultLine("cpu_ns", used.cpuNs) << '\n'
            << FormatResultLine("wall_ns", wallNs) << '\n';
}

void PrintIdle(const char* prefix, const IdleSample& sample) {
  const std::string key(prefix);
  // Each prefix yields three keys, for example idle_front_cpu_ns.
  std::cout << FormatResultLine(key + "_cpu_ns", sample.cpuNs) << '\n'
            << FormatResultLine(key + "_wall_ns", sample.wallNs) << '\n'
            << FormatResultLine(key + "_wakeups", sample.wakeUps) << '\n';
}

}  // namespace

int RunToolRole(int argc, char** argv, const RoleArgs& args) {
  const QString programDir = QString::fromStdString(args.Text("program-dir"));
  const std::int64_t polls = args.Number("polls");
  const std::int64_t intervalMs = args.Number("interval-ms");
  const std::int64_t idleMs = args.Number("idle-ms");

  QApplication app(argc, argv);
  QTranslator texts;
  SetUpLikeTheTool(texts);
  std::int64_t messages = 0;
  SetMessageSink([&messages](const ShownMessage&) { ++messages; });

  // A reference is kept before ownership moves into the window, so PollAndPrint can still set the
  // output hook.
  auto port = std::make_unique<TimedPort>(std::make_unique<QtSerialComm>(programDir));
  TimedPort& timedPort = *port;
  frmMain window(programDir, std::move(port));
  window.show();
  // One pass of the event queue lets the window open its port before PortOpen is checked.
  QCoreApplication::processEvents();
  if (!window.MSComm1.PortOpen()) {
    std::cerr << "the tool did not open ports/com3 in " << programDir.toStdString() << '\n';
    return 1;
  }

  PollAndPrint(window, timedPort, polls, intervalMs);

  // The caret of the focused text box blinks only while the window is the
  // active one, so idle is measured both ways.
  PrintIdle("idle_front", MeasureIdle(idleMs));
  // Read before the second window below adds its own pages.
  const std::int64_t peakKb = CurrentUsage().maxRssKb;
  QWidget elsewhere;
  // Whether another window really became active is reported as idle_behind_ok.
  const bool behind = MakeAnotherWindowActive(window, elsewhere);
  PrintIdle("idle_behind", MeasureIdle(idleMs));
  std::cout << FormatResultLine("idle_behind_ok", behind ? 1 : 0) << '\n'
            << FormatResultLine("messages", messages) << '\n'
            << FormatResultLine("max_rss_kb", peakKb) << std::endl;
  // The sink holds `messages` by reference, so it is removed before returning.
  SetMessageSink({});
  return 0;
}
