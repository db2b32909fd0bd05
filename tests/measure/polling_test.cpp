/*
 * Drives polling through the interval field, the start and stop buttons and direct calls of the
 * tick handler, and checks the poll counter, the receive-event counter, the lamp in front and the
 * clock. Starting resets both counters to 1 and sends nothing. Each tick adds one poll and one
 * request, and each reply adds one event, so answered polls keep the two counters equal. Most
 * tests set a 60000 ms interval so the clock stays quiet and tick() alone decides when a poll goes
 * out.
 */
#include <gtest/gtest.h>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "measure/polling.h"
#include "window_fixture.h"

namespace {

class Polling : public ::testing::Test, public ConnectedWindow {
 protected:
  // One tick of the polling clock, without waiting for it.
  void tick() {
    // Calls the tick handler through RunHandler right away instead of waiting for Timer2, so each
    // call is one poll the test can count.
    w->RunHandler([this] { Timer2_Timer(*w); });
  }
  QString polls() const { return w->ui.lblCounter->text(); }
  QString events() const { return w->ui.lblErrCounter->text(); }
  std::vector<ShownMessage> messages_;
  // The interval is checked and the counters are reset inside this click.
  void startPolling(const char* interval) {
    w->ui.txtTimerSet->setText(QString::fromUtf8(interval));
    w->ui.cmdOneM->click();
  }
};

TEST_F(Polling, IntervalIsCheckedOnItsFloorAndSetRoundedHalfToEven) {
  const char* const kNotANumber = "你输入的定时时长格式有误，应该为数字，值范围为100-60000!";
  const char* const kOutOfRange = "你输入的定时时长格式有误，应该为数字，值范围为50-60000!";
  struct Case {
    const char* text;
    const char* message;  // nullptr: accepted
    int interval;
  };
  // A value passes when its floor lies in 50..60000, and the clock then gets the rounded value.
  // 49.9 fails on its floor of 49, 60000.6 passes on 60000 and runs at 60001, and 50.7 runs at 51.
  // An empty field, letters or -1e999 get the not-a-number message.
  const Case cases[] = {
      {"49", kOutOfRange, 0},      {"49.9", kOutOfRange, 0},   {"50", nullptr, 50},
      {"50.7", nullptr, 51},       {"60000", nullptr, 60000},  {"60000.4", nullptr, 60000},
      {"60000.6", nullptr, 60001}, {"60001", kOutOfRange, 0},  {"abc", kNotANumber, 0},
      {"", kNotANumber, 0},        {"-1e999", kNotANumber, 0}, {"1e9", kOutOfRange, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    w->Timer2.stop();
    // 777 marks the clock, so a refused case must leave it untouched.
    w->Timer2.setInterval(777);
    messages.clear();
    // A counter of 9 shows that the start button resets it to 1 even when it then refuses the
    // interval.
    w->ui.lblCounter->setText("9");
    startPolling(c.text);
    EXPECT_EQ(polls(), "1") << "counters reset before the check";
    EXPECT_EQ(events(), "1");
    EXPECT_EQ(w->vars.RecvCount, 1);
    if (c.message) {
      EXPECT_EQ(messages.texts(), QStringList{QString::fromUtf8(c.message)});
      EXPECT_FALSE(w->Timer2.isActive());
      EXPECT_EQ(w->Timer2.interval(), 777) << "a rejected interval leaves the clock as it was";
    } else {
      EXPECT_TRUE(messages.messages().empty());
      EXPECT_TRUE(w->Timer2.isActive());
      EXPECT_EQ(w->Timer2.interval(), c.interval);
    }
  }
  w->Timer2.stop();
}

TEST_F(Polling, RejectedIntervalWhilePollingKeepsTheOldOne) {
  startPolling("1000");
  // 10 is under the 50 ms floor, so this click is refused while the clock goes on at 1000 ms.
  startPolling("10");
  EXPECT_TRUE(w->Timer2.isActive());
  EXPECT_EQ(w->Timer2.interval(), 1000);
}

TEST_F(Polling, AnsweredPollsKeepBothCountersEqual) {
  startPolling("60000");  // the clock stays out of the way; the test ticks
  for (int i = 0; i < 3; ++i) {
    tick();
    EXPECT_EQ(FrontLampName(*w), "ImgYellow");
    ASSERT_TRUE(WaitFor([&] { return events() == polls(); }));
    EXPECT_EQ(FrontLampName(*w), "imgConnected");
  }
  // Both counters began at 1, and three answered ticks bring each to 4.
  EXPECT_EQ(polls(), "4");
  EXPECT_EQ(events(), "4");
}

TEST_F(Polling, SilentModuleLeavesTheEventCounterBehind) {
  startPolling("60000");
  // The module ignores the next three requests: polls climb to 4, events stay at 1 and the lamp
  // stays yellow.
  module.sim.DropNext(3);
  for (std::size_t i = 1; i <= 3; ++i) {
    tick();
    ASSERT_TRUE(requestsReach(i));
  }
  QTest::qWait(100);
  EXPECT_EQ(polls(), "4");
  EXPECT_EQ(events(), "1");
  EXPECT_EQ(FrontLampName(*w), "ImgYellow");
}

TEST_F(Polling, SingleQueryDuringPollingPutsTheEventCounterAhead) {
  startPolling("60000");
  tick();
  ASSERT_TRUE(WaitFor([&] { return events() == "2"; }));
  // The reply to a single query adds an event, so from here on events run one ahead of polls.
  w->ui.comDoOnce->click();
  ASSERT_TRUE(WaitFor([&] { return events() == "3"; }));
  EXPECT_EQ(polls(), "2") << "a single query is no poll";
}

TEST_F(Polling, PollCounterWrapsAfter65535) {
  w->ui.lblCounter->setText("65535");
  // From 65535 one tick shows 65536, and only the next one starts again at 1.
  tick();
  EXPECT_EQ(polls(), "65536");
  tick();
  EXPECT_EQ(polls(), "1");
}

TEST_F(Polling, TicksDoNothingButHousekeepingWhileThePortIsNotReady) {
  // With PortReady false, a tick turns the counter of 70000 into 0 and a data length that is no
  // number into 1. It sends nothing, shows nothing, and a second tick leaves the counter at 0.
  w->vars.PortReady = false;
  w->ui.lblCounter->setText("70000");
  w->ui.txtDataLength->setText("abc");
  const auto before = module.sim.Stats().requests;
  tick();
  EXPECT_EQ(polls(), "0");
  EXPECT_EQ(w->ui.txtDataLength->text(), "1");
  tick();
  EXPECT_EQ(polls(), "0");
  QTest::qWait(50);
  EXPECT_EQ(module.sim.Stats().requests, before);
  EXPECT_TRUE(messages.messages().empty());
}

TEST_F(Polling, StopHaltsTheClockAndKeepsTheCounters) {
  startPolling("50");
  ASSERT_TRUE(WaitFor([&] { return polls().toInt() >= 3; }));
  w->ui.cmdStopOnce->click();
  const QString p = polls();
  QTest::qWait(200);
  EXPECT_FALSE(w->Timer2.isActive());
  EXPECT_EQ(w->Timer2.interval(), 50);
  EXPECT_EQ(polls(), p);
}

TEST_F(Polling, ClosedPortIsReportedOnceEvenWhileItsBoxIsOpen) {
  // The box runs a nested event loop; ticks due meanwhile wait for it.
  SetMessageSink([this](const ShownMessage& m) {
    messages_.push_back(m);
    QEventLoop loop;
    QTimer::singleShot(300, &loop, &QEventLoop::quit);
    loop.exec();
  });
  startPolling("50");
  w->MSComm1.setPortOpen(false);
  ASSERT_TRUE(WaitFor([&] { return !messages_.empty(); }));
  // These 600 ms cover twelve 50 ms intervals, yet only one message may appear.
  QTest::qWait(600);
  SetMessageSink({});
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text, "打开串口出错，请确定串口是否已被占用");
  EXPECT_FALSE(w->vars.PortReady);
  EXPECT_EQ(FrontLampName(*w), "imgNotConnected");
  const QString p = polls();
  QTest::qWait(200);
  EXPECT_EQ(polls(), p) << "ticks stop counting";
  // Only the counting stops; Timer2 itself still runs.
  EXPECT_TRUE(w->Timer2.isActive());
}

}  // namespace
