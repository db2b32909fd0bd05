// Repaints wait for the frame and come together; the controls change at once.
#include "ui/paint_pacer.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <QLabel>
#include <QTest>
#include <QWidget>
#include <chrono>

using namespace std::chrono_literals;

namespace {

class PaintCounter : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

struct PacedWindow {
  PacedWindow() {
    window.resize(120, 60);
    label.setGeometry(0, 0, 100, 20);
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(50);  // the first paint of the new window
    label.installEventFilter(&counter);
  }
  QWidget window;
  QLabel label{QStringLiteral("a"), &window};
  PaintPacer pacer{&window};
  PaintCounter counter;
};

TEST(PaintPacer, ChangesWaitForTheFrameAndArePaintedTogether) {
  PacedWindow w;
  w.pacer.setFrame(1h);  // a frame that never comes by itself
  w.label.setText(QStringLiteral("request"));
  QTest::qWait(20);
  w.label.setText(QStringLiteral("reply"));
  QTest::qWait(100);
  EXPECT_EQ(w.counter.paints, 0);
  EXPECT_EQ(w.label.text(), QStringLiteral("reply"));

  w.pacer.setFrame(0ms);  // the frame comes now
  EXPECT_TRUE(QTest::qWaitFor([&] { return w.counter.paints > 0; }, 2000));
  QTest::qWait(50);
  EXPECT_EQ(w.counter.paints, 1);
}

TEST(PaintPacer, EveryChangeIsPaintedAtLast) {
  PacedWindow w;
  for (int i = 0; i < 5; ++i) {
    const int before = w.counter.paints;
    w.label.setText(QString::number(i));
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.counter.paints > before; }, 2000)) << i;
  }
}

}  // namespace
