// What the technician sees of a poll: the lamp as painted, not as stacked.
// Painting waits for the frame; the lamps' order changes when it always did.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <chrono>

#include "real_input.h"
#include "ui/lamp.h"
#include "ui/paint_pacer.h"
#include "window_fixture.h"

using namespace std::chrono_literals;

namespace {

// The lamp in front each time the lamp holder is painted.
class LampPaints : public QObject {
 public:
  explicit LampPaints(frmMain& w) : w_(w) {
    for (QLabel* lamp : {w.ui.imgNotConnected, w.ui.ImgYellow, w.ui.imgConnected})
      lamp->installEventFilter(this);
  }
  QStringList seen;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      const QString front = FrontLamp(w_.ui)->objectName();
      if (seen.isEmpty() || seen.last() != front) seen << front;
    }
    return false;
  }

 private:
  frmMain& w_;
};

class Painting : public ::testing::Test, public ConnectedWindow {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ShowActive(w.get()));
    pacer = w->findChild<PaintPacer*>();
    ASSERT_NE(pacer, nullptr);
    QTest::qWait(100);  // the first paint of the window is done
  }
  int events() const { return w->ui.lblErrCounter->text().toInt(); }
  PaintPacer* pacer = nullptr;
};

TEST_F(Painting, AReplyWithinTheFrameIsPaintedWithItsRequest) {
  pacer->setFrame(1h);  // a frame that comes only when the test says
  LampPaints paints(*w);
  w->ui.comDoOnce->click();
  ASSERT_TRUE(WaitFor([&] { return events() == 1; }));
  EXPECT_EQ(FrontLampName(*w), "imgConnected");
  EXPECT_TRUE(paints.seen.isEmpty()) << paints.seen.join(' ').toStdString();

  pacer->setFrame(0ms);
  ASSERT_TRUE(WaitFor([&] { return !paints.seen.isEmpty(); }));
  QTest::qWait(50);
  EXPECT_EQ(paints.seen, QStringList{"imgConnected"}) << "no yellow between request and reply";
}

TEST_F(Painting, AReplyStillOutstandingAtTheFrameShowsYellowFirst) {
  LampPaints paints(*w);
  module.sim.DelayNext(300ms);
  w->ui.comDoOnce->click();
  ASSERT_TRUE(WaitFor([&] { return paints.seen.contains("ImgYellow"); }));
  ASSERT_TRUE(WaitFor([&] { return events() == 1; }));
  ASSERT_TRUE(WaitFor([&] { return paints.seen.endsWith("imgConnected"); }));
  EXPECT_EQ(paints.seen, (QStringList{"ImgYellow", "imgConnected"}));
}

}  // namespace
