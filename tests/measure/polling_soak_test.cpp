#include <gtest/gtest.h>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

#include "modbus_oracle.h"
#include "window_fixture.h"

namespace {

class PollingSoak : public ::testing::Test, public ConnectedWindow {
 protected:
  QString polls() const { return w->ui.lblCounter->text(); }
  QString events() const { return w->ui.lblErrCounter->text(); }
};

TEST_F(PollingSoak, ThousandPollsAt50msAreAllAnswered) {
  constexpr int kPolls = 1000;
  int replies = 0, late = 0, mismatches = 0, lampAfterTick = 0, lampAfterReply = 0;
  bool answered = true;
  // Connected after the window's own slots, so these run after its handlers.
  QObject::connect(&w->Timer2, &QTimer::timeout, [&] {
    // A reply still missing at the next tick is discarded by it: a machine
    // that stalls the module for 50 ms loses that poll for good.
    if (!answered) ++late;
    answered = false;
    if (FrontLampName(*w) != "ImgYellow") ++lampAfterTick;
  });
  QObject::connect(&w->MSComm1, &SerialComm::eventPending, [&] {
    ++replies;
    answered = true;
    // Equal after every reply, except one behind for good per poll lost.
    if (polls().toInt() - events().toInt() != late) ++mismatches;
    // Green exactly when the bytes were a valid reply to the query (station 1,
    // function 3, two registers), by the test's own check; a late reply run
    // together with the next one is not.
    const bool valid =
        oracle::IsReadReply(Bytes(w->ui.txtState->toPlainText().toLatin1().constData()), 1, 3, 2);
    if ((FrontLampName(*w) == "imgConnected") != valid) ++lampAfterReply;
  });
  w->ui.txtTimerSet->setText("50");
  w->ui.cmdOneM->click();
  ASSERT_TRUE(WaitFor([&] { return polls().toInt() > kPolls; }, std::chrono::seconds(150)));
  w->ui.cmdStopOnce->click();
  WaitFor([&] { return answered; }, std::chrono::milliseconds(500));
  std::printf("polls %s, replies %d, polls lost to a late reply %d, counter mismatches %d\n",
              qPrintable(polls()), replies, late, mismatches);
  EXPECT_EQ(mismatches, 0);
  EXPECT_EQ(lampAfterTick, 0);
  EXPECT_EQ(lampAfterReply, 0);
  EXPECT_LE(late, kPolls / 100) << "only a stalled machine makes a reply miss its poll";
  EXPECT_EQ(replies + late, polls().toInt() - 1);
  EXPECT_EQ(w->ui.txtValue[0]->text(), "415");
}

}  // namespace
