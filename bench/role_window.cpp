// The roles that run the tool's window: polling the module, then idle; and
// start-up until the window is first painted. Both set the application up as
// the tool's main() does, so the same translations, names and icon count.
#include <QApplication>
#include <QEventLoop>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>
#include <QWidget>
#include <iostream>
#include <memory>
#include <string>

#include "app/app_identity.h"
#include "app/frm_main.h"
#include "roles.h"
#include "serial/qt_serial_comm.h"
#include "ui/message_box.h"
#include "window_probes.h"

namespace {

using Clock = std::chrono::steady_clock;

// Beyond the polls themselves, before a run that stalls is given up.
constexpr int kGraceMs = 10'000;
constexpr int kGiveUpMs = 10'000;

// `texts` must outlive the application's use of it.
void SetUpLikeTheTool(QTranslator& texts) {
  SetApplicationIdentity();
  if (texts.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                 QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(&texts);
}

// Presses 循环 with the interval given, as a user would, until `polls`
// readings are in or the run stalls, presses 停止 and prints what it took.
void PollAndPrint(frmMain& window, TimedPort& port, std::int64_t polls, std::int64_t intervalMs) {
  PollRecorder recorder(window, port);
  QEventLoop polling;
  bool stopping = false;
  recorder.OnReading([&] {
    if (recorder.Ticks() < polls || stopping) return;
    stopping = true;
    QMetaObject::invokeMethod(&polling, &QEventLoop::quit, Qt::QueuedConnection);
  });
  QTimer::singleShot(static_cast<int>(polls * intervalMs + kGraceMs), &polling, &QEventLoop::quit);

  window.ui.txtTimerSet->setText(QString::number(intervalMs));
  const ProcessUsage start = CurrentUsage();
  const Clock::time_point startAt = Clock::now();
  window.ui.cmdOneM->click();
  polling.exec();
  window.ui.cmdStopOnce->click();
  const ProcessUsage used = UsageSince(CurrentUsage(), start);
  const std::int64_t wallNs = NanosecondsBetween(startAt, Clock::now());

  recorder.Print();
  std::cout << FormatResultLine("cpu_ns", used.cpuNs) << '\n'
            << FormatResultLine("wall_ns", wallNs) << '\n';
}

void PrintIdle(const std::string& key, const IdleSample& sample, bool active) {
  std::cout << FormatResultLine(key + "_cpu_ns", sample.cpuNs) << '\n'
            << FormatResultLine(key + "_wall_ns", sample.wallNs) << '\n'
            << FormatResultLine(key + "_wakeups", sample.wakeUps) << '\n'
            << FormatResultLine(key + "_window_active", active ? 1 : 0) << '\n';
}

bool IsActive(const QWidget& window) { return QApplication::activeWindow() == &window; }

}  // namespace

int RunToolRole(int argc, char** argv, const RoleArgs& args) {
  const QString programDir = QString::fromStdString(args.Text("program-dir"));
  const std::int64_t polls = args.Number("polls");
  const std::int64_t intervalMs = args.Number("interval-ms");
  const std::int64_t idleMs = args.Number("idle-ms");  // 0: no idle figures

  QApplication app(argc, argv);
  QTranslator texts;
  SetUpLikeTheTool(texts);
  std::int64_t messages = 0;
  SetMessageSink([&messages](const ShownMessage&) { ++messages; });

  auto port = std::make_unique<TimedPort>(std::make_unique<QtSerialComm>(programDir));
  TimedPort& timedPort = *port;
  frmMain window(programDir, std::move(port));
  window.show();
  // A technician watching the readings has the window in front.
  ActivateWindow(window);
  if (!window.MSComm1.PortOpen()) {
    std::cerr << "the tool did not open ports/com3 in " << programDir.toStdString() << '\n';
    return 1;
  }

  const bool activeBefore = IsActive(window);
  PollAndPrint(window, timedPort, polls, intervalMs);
  std::cout << FormatResultLine("active_while_polling", activeBefore && IsActive(window) ? 1 : 0)
            << '\n';

  std::int64_t peakKb = CurrentUsage().maxRssKb;
  if (idleMs > 0) {
    // The caret of the focused text box blinks only while the window is the
    // active one, so idle is measured both ways.
    PrintIdle("idle_active", MeasureIdle(idleMs), IsActive(window));
    // Read before the second window below adds its own pages.
    peakKb = CurrentUsage().maxRssKb;
    QWidget elsewhere;
    MakeAnotherWindowActive(window, elsewhere);
    PrintIdle("idle_inactive", MeasureIdle(idleMs), IsActive(window));
  }
  std::cout << FormatResultLine("messages", messages) << '\n'
            << FormatResultLine("max_rss_kb", peakKb) << std::endl;
  SetMessageSink({});
  return 0;
}

int RunStartupRole(int argc, char** argv, const RoleArgs& args, Clock::time_point mainStarted) {
  // The parent's reading of the clock just before fork().
  const Clock::time_point spawned{std::chrono::nanoseconds(args.Number("spawned-at"))};
  const QString programDir = QString::fromStdString(args.Text("program-dir"));

  QApplication app(argc, argv);
  QTranslator texts;
  SetUpLikeTheTool(texts);
  std::int64_t messages = 0;
  SetMessageSink([&messages](const ShownMessage&) { ++messages; });

  frmMain window(programDir);
  QEventLoop loop;
  Clock::time_point shown{};
  FirstPaint watcher(window, [&](Clock::time_point at) {
    shown = at;
    loop.quit();
  });
  window.show();
  QTimer::singleShot(kGiveUpMs, &loop, &QEventLoop::quit);
  loop.exec();
  if (shown == Clock::time_point{}) {
    std::cerr << "the window was never painted\n";
    return 1;
  }
  std::cout << FormatResultLine("exec_to_shown_ns", NanosecondsBetween(spawned, shown)) << '\n'
            << FormatResultLine("main_to_shown_ns", NanosecondsBetween(mainStarted, shown)) << '\n'
            << FormatResultLine("port_open", window.MSComm1.PortOpen() ? 1 : 0) << '\n'
            << FormatResultLine("messages", messages) << std::endl;
  SetMessageSink({});
  return 0;
}
