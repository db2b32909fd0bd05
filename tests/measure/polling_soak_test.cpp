#include <gtest/gtest.h>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

#include "window_fixture.h"

namespace {

class PollingSoak : public ::testing::Test, public ConnectedWindow {
 protected:
  QString polls() const { return w->ui.lblCounter->text(); }
  QString events() const { return w->ui.lblErrCounter->text(); }
};

TEST_F(PollingSoak, ThousandPollsAt50msAreAllAnswered) {
  constexpr int kPolls = 1000;
  int replies = 0, mismatches = 0, lampAfterTick = 0, lampAfterReply = 0;
  // Connected after the window's own slots, so these run after its handlers.
  QObject::connect(&w->Timer2, &QTimer::timeout, [&] {
    if (FrontLampName(*w) != "ImgYellow") ++lampAfterTick;
  });
  QObject::connect(&w->MSComm1, &SerialComm::eventPending, [&] {
    ++replies;
    if (events() != polls()) ++mismatches;
    if (FrontLampName(*w) != "imgConnected") ++lampAfterReply;
  });
  w->ui.txtTimerSet->setText("50");
  w->ui.cmdOneM->click();
  ASSERT_TRUE(WaitFor([&] { return polls().toInt() > kPolls && events() == polls(); },
                      std::chrono::seconds(100)));
  w->ui.cmdStopOnce->click();
  std::printf("polls %s, replies handled %d, counter mismatches %d\n", qPrintable(polls()), replies,
              mismatches);
  EXPECT_EQ(mismatches, 0);
  EXPECT_EQ(lampAfterTick, 0);
  EXPECT_EQ(lampAfterReply, 0);
  EXPECT_GE(replies, kPolls);
  EXPECT_EQ(w->ui.txtValue[0]->text(), "415");
}

}  // namespace
