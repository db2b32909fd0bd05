/*
 * Measures how long the tool takes to get its window painted. It builds the application and main
 * window the way the tool does, then waits in a local event loop until FirstPaint reports the
 * first paint or the give-up timer fires. It then prints the time to that paint from the parent's
 * spawn stamp and from main(), whether the port opened, and how many message boxes were raised.
 */
#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QTranslator>
#include <iostream>

#include "app/frm_main.h"
#include "first_paint.h"
#include "result_lines.h"
#include "roles.h"
#include "tool_application.h"
#include "ui/message_box.h"

namespace {

using Clock = std::chrono::steady_clock;

// Ten seconds, after which the wait ends as a failure.
constexpr int kGiveUpMs = 10'000;

std::int64_t NanosecondsBetween(Clock::time_point start, Clock::time_point end) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count();
}

}  // namespace

int RunStartupRole(int argc, char** argv, const RoleArgs& args, Clock::time_point mainStarted) {
  // steady_clock is CLOCK_MONOTONIC, one clock for every process, so the
  // parent's reading just before fork() can be compared with ours.
  const Clock::time_point spawned{std::chrono::nanoseconds(args.Number("spawned-at"))};
  const QString programDir = QString::fromStdString(args.Text("program-dir"));

  QApplication app(argc, argv);
  QTranslator texts;
  SetUpLikeTheTool(texts);
  std::int64_t messages = 0;
  // Every shown message is counted through the sink, and the count is printed with the results.
  SetMessageSink([&messages](const ShownMessage&) { ++messages; });

  frmMain window(programDir);
  QEventLoop loop;
  Clock::time_point shown{};
  // The callback stores the paint time and ends the wait. It is attached before show(), so the
  // first paint cannot be missed.
  FirstPaint watcher(window, [&](Clock::time_point at) {
    shown = at;
    loop.quit();
  });
  window.show();
  QTimer::singleShot(kGiveUpMs, &loop, &QEventLoop::quit);
  loop.exec();
  // A default time point means the callback never ran, so the give-up timer ended the loop.
  if (shown == Clock::time_point{}) {
    std::cerr << "the window was never painted\n";
    return 1;
  }
  std::cout << FormatResultLine("exec_to_shown_ns", NanosecondsBetween(spawned, shown)) << '\n'
            << FormatResultLine("main_to_shown_ns", NanosecondsBetween(mainStarted, shown)) << '\n'
            << FormatResultLine("port_open", window.MSComm1.PortOpen() ? 1 : 0) << '\n'
            << FormatResultLine("messages", messages) << std::endl;
  // The sink holds `messages` by reference, so it is removed before that local goes away.
  SetMessageSink({});
  return 0;
}
