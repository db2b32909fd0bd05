#include <gtest/gtest.h>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <fstream>

#include "modbus_oracle.h"
#include "window_fixture.h"

namespace {

long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

std::vector<std::uint8_t> LineBytes(const QString& line) {
  return Bytes(line.toLatin1().constData());
}

// Polls at 50 ms while the module drops, damages, cuts, delays and adds bytes.
TEST(FaultSoak, NoDamagedValueReachesABoxAndTheCountersStayTrue) {
  constexpr int kPolls = 2000;
  ConnectedWindow c;
  frmMain& w = *c.w;
  w.ui.txtDataLength->setText("7");  // all four boxes in play
  const QStringList good = {"415", "25.12", "1.0000", "7.25"};
  c.module.sim.SetRandomFaults(0.25, 20261212);

  int ticks = 0, events = 0, validReplies = 0;
  int badBoxes = 0, lampAfterTick = 0, lampMismatch = 0;
  long rssAtStart = 0;
  // Connected after the window's own slots: these look after each handler ran.
  QObject::connect(&w.Timer2, &QTimer::timeout, [&] {
    ++ticks;
    if (FrontLampName(w) != "ImgYellow") ++lampAfterTick;
    if (ticks == 200) rssAtStart = ResidentKiB();
  });
  QObject::connect(&w.MSComm1, &SerialComm::eventPending, [&] {
    ++events;
    // Judged by the test's own check of what it asked for (station 1,
    // function 3, seven registers), not by the tool's: a fault in the tool's
    // CRC or reply check would otherwise agree with itself.
    const bool valid = oracle::IsReadReply(LineBytes(w.ui.txtState->toPlainText()), 1, 3, 7);
    validReplies += valid;
    const bool green = FrontLampName(w) == "imgConnected";
    if (green != valid) ++lampMismatch;
    for (int i = 0; i < 4; ++i) {
      const QString text = w.ui.txtValue[i]->text();
      if (text != "0" && text != good[i]) ++badBoxes;
    }
  });

  w.ui.txtTimerSet->setText("50");
  w.ui.cmdOneM->click();
  ASSERT_TRUE(WaitFor([&] { return ticks >= kPolls; }, std::chrono::seconds(200)));
  w.ui.cmdStopOnce->click();
  QTest::qWait(1200);  // the last delayed replies
  const long rssAtEnd = ResidentKiB();
  const SimStats s = c.module.sim.Stats();
  std::printf(
      "polls %d, events %d, valid replies %d; faults: dropped %llu, corrupted %llu, cut %llu, "
      "delayed %llu, stray %llu, exceptions %llu; resident memory %ld KiB -> %ld KiB\n",
      ticks, events, validReplies, static_cast<unsigned long long>(s.dropped),
      static_cast<unsigned long long>(s.corrupted), static_cast<unsigned long long>(s.cut),
      static_cast<unsigned long long>(s.delayed), static_cast<unsigned long long>(s.stray),
      static_cast<unsigned long long>(s.exceptions), rssAtStart, rssAtEnd);

  EXPECT_EQ(badBoxes, 0);
  EXPECT_EQ(lampAfterTick, 0) << "yellow after every poll";
  EXPECT_EQ(lampMismatch, 0) << "green exactly when a valid reply came";
  EXPECT_EQ(w.ui.lblCounter->text().toInt(), 1 + ticks) << "every tick with the port ready counts";
  EXPECT_EQ(w.ui.lblErrCounter->text().toInt(), 1 + events) << "every port event, nothing else";
  EXPECT_LE(validReplies, ticks - static_cast<int>(s.dropped))
      << "a dropped reply is never made up";
  EXPECT_GT(s.dropped + s.corrupted + s.cut + s.delayed + s.stray + s.exceptions, 100u);
  EXPECT_GT(validReplies, kPolls / 2);
  EXPECT_LT(rssAtEnd - rssAtStart, 2048) << "resident memory must not grow";
  EXPECT_TRUE(c.messages.messages().empty());
}

}  // namespace
