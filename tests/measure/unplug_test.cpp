/*
 * Drives a connected main window through an unplugged adapter and back. It starts polling at a
 * timer setting of 50, records the code of every port event the window handles, then has the
 * simulated far end hang up. It checks that exactly one carrier-detect event is handled, the port
 * closes, one error message is shown and the front lamp shows not connected. It also checks that
 * the poll counter and the event list stop growing while Timer2 keeps running. A second simulated
 * module is then linked and chosen in the combo box, and polling must resume with no second
 * message.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstdio>

#include "ui/drop_down_list.h"
#include "window_fixture.h"

namespace {

// The adapter pulled out mid-poll: the far end of the line hangs up.
TEST(Unplug, PortClosesOnceAndPollingResumesWhenTheDeviceIsBack) {
  ConnectedWindow c;
  frmMain& w = *c.w;
  std::vector<int> handled;  // codes of the events the window handled
  QObject::connect(&w.MSComm1, &SerialComm::eventPending,
                   [&] { handled.push_back(w.MSComm1.CommEvent()); });
  w.ui.txtTimerSet->setText("50");
  w.ui.cmdOneM->click();
  // Polling has to be well under way before the hang-up, so a later rise in the counter cannot
  // come from the start-up.
  ASSERT_TRUE(WaitFor([&] { return w.ui.lblErrCounter->text().toInt() >= 5; }));

  c.module.sim.HangUp();
  ASSERT_TRUE(WaitFor([&] { return !w.vars.PortReady; }));
  // The extra wait lets a repeat carrier-detect event arrive before the count, so a flood would
  // show up as a count above 1.
  QTest::qWait(300);
  const auto hangUps = std::count(handled.begin(), handled.end(), comEvCD);
  EXPECT_EQ(hangUps, 1) << "one event for the hang-up, no flood";
  EXPECT_FALSE(w.MSComm1.PortOpen());
  EXPECT_EQ(c.messages.texts(), QStringList{"打开串口出错，请确定串口是否已被占用"});
  EXPECT_EQ(FrontLampName(w), "imgNotConnected");
  const QString polls = w.ui.lblCounter->text();
  const auto events = handled.size();
  QTest::qWait(300);
  EXPECT_EQ(w.ui.lblCounter->text(), polls) << "ticks stop counting";
  EXPECT_EQ(handled.size(), events) << "a closed port raises nothing";
  EXPECT_TRUE(w.Timer2.isActive());

  // Plugged in again: a new device path, chosen again by the user.
  SimModule back;
  back.Start();
  c.dir.linkPort(3, back.SlavePath());
  w.ui.Combo1->setCurrentIndex(2);
  // Emitting entryChosen plays the user's pick of the entry; the next line requires that pick to
  // reopen the port.
  emit static_cast<DropDownList*>(w.ui.Combo1)->entryChosen(2);
  ASSERT_TRUE(w.MSComm1.PortOpen());
  // Clearing the box means the awaited "415" can only come from a reply read after the reconnect.
  w.ui.txtValue[0]->setText("");
  ASSERT_TRUE(WaitFor([&] { return w.ui.txtValue[0]->text() == "415"; }));
  EXPECT_GT(w.ui.lblCounter->text().toInt(), polls.toInt());
  EXPECT_EQ(c.messages.messages().size(), 1u);
  w.ui.cmdStopOnce->click();
  // events includes the single hang-up event, so events - 1 is the number of events handled before
  // it.
  std::printf(
      "hang-up: %zu port events before it, %lld for it; polls %s when the port closed, %s now\n",
      events - 1, static_cast<long long>(hangUps), qPrintable(polls),
      qPrintable(w.ui.lblCounter->text()));
}

}  // namespace
