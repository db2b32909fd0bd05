// One handler at a time, tried the way a technician meets it: a button opens a
// message box while polling runs and a reply is on its way. Ticks and port
// events that come due while the box is open must wait for it, and then run in
// the order they came due.
#include <gtest/gtest.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "window_fixture.h"

namespace {

using namespace std::chrono_literals;

constexpr int kFramingError = 1004;
// The module's answer to the first poll, registers 1111 and 0, sent late.
constexpr const char* kLateReply = "01 03 04 04 57 00 00 4A D3";

// Waits for the module to have `count` requests while the window goes on
// running: polling needs its event loop.
bool RequestsArrive(const SimModule& sim, std::uint64_t count) {
  return WaitFor([&] { return sim.Stats().requests >= count; });
}

// Runs a nested event loop, as an open modal box does, until pred holds;
// false after 5 s.
bool RunNestedLoopUntil(const std::function<bool()>& pred) {
  QEventLoop loop;
  bool met = false;
  QTimer check;
  QObject::connect(&check, &QTimer::timeout, &loop, [&] {
    if (!pred()) return;
    met = true;
    loop.quit();
  });
  check.start(5);
  QTimer::singleShot(5000, &loop, &QEventLoop::quit);
  loop.exec();
  return met;
}

// Replaces a field's text as a person does: click into it, select all, type.
void Retype(QLineEdit* box, const QString& text) {
  QTest::mouseClick(box, Qt::LeftButton);
  QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(box, Qt::Key_Delete);
  QTest::keyClicks(box, text);
  EXPECT_EQ(box->text(), text);
}

struct Snapshot {
  int polls = 0;
  qint32 events = 0;
  std::uint64_t requests = 0;
  int ticksDue = 0;
};

struct BoxCase {
  const char* label;
  int lineEvents;  // framing errors the port reports while the box is open
  bool pressStop;  // "停止" pressed while the box is open
  bool lateReply;  // the first poll's reply is still due when the box opens
};

void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.label; }

// Polls every 300 ms; while the reply to the first poll is due the technician
// presses "单次" with a data length that is no number. The reply comes in while
// the box is open, a tick comes due behind it, then the box closes. Without
// the late reply, the box sees ticks alone.
class BoxWhileAReplyIsDue : public ::testing::TestWithParam<BoxCase>, public ConnectedWindow {
 protected:
  void SetUp() override {
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    // Connected after the window's own slot: counts every tick delivered,
    // whether the window runs it or lets it wait.
    QObject::connect(&w->Timer2, &QTimer::timeout, w.get(), [this] { ++ticksDue_; });
    QObject::connect(w->ui.txtValue[0], &QLineEdit::textChanged, w.get(),
                     [this](const QString& text) { readings_.push_back(text.toStdString()); });
    SetMessageSink([this](const ShownMessage& m) {
      shown_.push_back(m.text.toStdString());
      whileOpen();
    });
  }

  Snapshot now() const {
    return {polls(), w->vars.RecvCount, module.sim.Stats().requests, ticksDue_};
  }

  void whileOpen() {
    atOpen_ = now();
    for (int i = 0; i < GetParam().lineEvents; ++i) w->MSComm1.InjectEvent(kFramingError);
    if (GetParam().lateReply) {
      module.sim.SendStray(Bytes(kLateReply));
      EXPECT_TRUE(RunNestedLoopUntil([&] {
        return w->MSComm1.InBufferCount() >= 9 || !readings_.empty();
      })) << "the late reply never came in";
    }
    const int ticks = ticksDue_;
    EXPECT_TRUE(RunNestedLoopUntil([&] { return ticksDue_ > ticks; })) << "no tick came due";
    if (GetParam().pressStop) QTest::mouseClick(w->ui.cmdStopOnce, Qt::LeftButton);
    // From here on the clock stays quiet: whatever runs after the box is what
    // waited for it.
    if (w->Timer2.isActive()) w->Timer2.setInterval(60000);
    atClose_ = now();
  }

  int polls() const { return w->ui.lblCounter->text().toInt(); }

  int ticksDue_ = 0;
  std::vector<std::string> readings_;  // texts of the CO2 reading box, in order
  std::vector<std::string> shown_;
  Snapshot atOpen_, atClose_;
};

TEST_P(BoxWhileAReplyIsDue, WaitingWorkRunsAfterTheBoxInTheOrderItCameDue) {
  const BoxCase& c = GetParam();
  module.sim.SetRegister(0, 1111);
  if (c.lateReply) module.sim.DropNext();  // the box sends it
  const auto before = module.sim.Stats().requests;
  Retype(w->ui.txtTimerSet, "300");
  QTest::mouseClick(w->ui.cmdOneM, Qt::LeftButton);
  ASSERT_TRUE(RequestsArrive(module.sim, before + 1));
  if (!c.lateReply) {
    ASSERT_TRUE(WaitFor([&] { return w->vars.RecvCount == 2; }));
  }
  module.sim.SetRegister(0, 2222);     // what the next poll reads
  Retype(w->ui.txtDataLength, "abc");  // "单次" refuses it; a tick puts 1 there
  QTest::mouseClick(w->ui.comDoOnce, Qt::LeftButton);

  EXPECT_EQ(shown_, std::vector<std::string>{"你输入的数据长度格式有误!"});
  ASSERT_GT(atClose_.ticksDue, atOpen_.ticksDue);
  EXPECT_EQ(atClose_.polls, atOpen_.polls) << "a tick ran while the box was open";
  EXPECT_EQ(atClose_.requests, atOpen_.requests) << "a tick ran while the box was open";
  EXPECT_EQ(atClose_.events, atOpen_.events) << "a port event was handled while the box was open";

  // After the box: every port event, the late reply last, then the tick that
  // waited, unless "停止" dropped it.
  const int ticks = c.pressStop ? 0 : 1;
  const qint32 events = atClose_.events + c.lineEvents + (c.lateReply ? 1 : 0) + ticks;
  const int pollsAfter = atClose_.polls + ticks;
  EXPECT_TRUE(WaitFor([&] { return w->vars.RecvCount == events && polls() == pollsAfter; }))
      << "events " << w->vars.RecvCount << " of " << events << ", polls " << polls() << " of "
      << pollsAfter;
  QTest::qWait(100);
  EXPECT_EQ(w->vars.RecvCount, events);
  EXPECT_EQ(polls(), pollsAfter);
  EXPECT_EQ(module.sim.Stats().requests, atClose_.requests + ticks);
  const std::vector<std::string> decoded =
      c.pressStop ? std::vector<std::string>{"1111"} : std::vector<std::string>{"1111", "2222"};
  EXPECT_EQ(readings_, decoded) << "the late reply must be read before the tick's query";
  if (!c.pressStop) {
    EXPECT_EQ(w->ui.txtDataLength->text().toStdString(), "1");
    EXPECT_TRUE(w->Timer2.isActive()) << "a refused 单次 leaves polling alone";
  }
  w->Timer2.stop();
}

INSTANTIATE_TEST_SUITE_P(Cases, BoxWhileAReplyIsDue,
                         ::testing::Values(BoxCase{"ReplyAlone", 0, false, true},
                                           // more than two passes of port events
                                           BoxCase{"ReplyBehind40LineEvents", 40, false, true},
                                           BoxCase{"StopPressedInTheBox", 0, true, true},
                                           BoxCase{"NoReplyDue", 0, false, false}),
                         [](const auto& info) { return std::string(info.param.label); });

// Closes each real message box by a click on its button once it has been open
// for `hold`, and keeps the texts of the boxes.
class BoxCloser {
 public:
  explicit BoxCloser(std::chrono::milliseconds hold) : hold_(hold) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { check(); });
    timer_.start(10);
  }
  const std::vector<std::string>& texts() const { return texts_; }
  static QMessageBox* OpenBox() {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) return box;
    return nullptr;
  }

 private:
  void check() {
    QMessageBox* box = OpenBox();
    if (!box) return;
    if (box != current_) {
      current_ = box;
      texts_.push_back(box->text().toStdString());
      openFor_.start();
    } else if (openFor_.elapsed() >= hold_.count()) {
      QTest::mouseClick(box->buttons().value(0), Qt::LeftButton);
    }
  }

  std::chrono::milliseconds hold_;
  QTimer timer_;
  QPointer<QMessageBox> current_;
  QElapsedTimer openFor_;
  std::vector<std::string> texts_;
};

struct BadField {
  const char* name;
  QLineEdit* (*box)(frmMain&);
  const char* text;
  const char* message;  // nullptr: the tick repairs the field
  const char* good;
};

const BadField kBadFields[] = {
    {"station empty", [](frmMain& w) { return w.ui.txtStationID; }, "", "你输入的设备地址格式有误!",
     "1"},
    {"function", [](frmMain& w) { return w.ui.txtFunID; }, "x", "你输入的功能码格式有误!", "3"},
    {"start", [](frmMain& w) { return w.ui.txtStartID; }, "y", "你输入的起始地址格式有误!", "0"},
    {"count above 7", [](frmMain& w) { return w.ui.txtDataLength; }, "8",
     "你输入的数据长度格式有误,正确的值应该为1-7!", "2"},
    {"count no number", [](frmMain& w) { return w.ui.txtDataLength; }, "abc", nullptr, "2"},
};

class PollingWithABadField : public ::testing::Test, public ConnectedWindow {};

// Polling every 50 ms with a real box held open for six ticks: the field that
// fails stops polling before its one box, and "循环" starts it again once the
// field is right.
TEST_F(PollingWithABadField, StopsPollingBeforeItsOneMessage) {
  SetMessageSink({});
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
  BoxCloser closer(300ms);
  Retype(w->ui.txtTimerSet, "50");
  for (const BadField& f : kBadFields) {
    SCOPED_TRACE(f.name);
    const auto boxes = closer.texts().size();
    const auto start = module.sim.Stats().requests;
    QTest::mouseClick(w->ui.cmdOneM, Qt::LeftButton);
    ASSERT_TRUE(RequestsArrive(module.sim, start + 2)) << "polling did not start";
    Retype(f.box(*w), QString::fromUtf8(f.text));
    if (f.message) {
      ASSERT_TRUE(
          WaitFor([&] { return closer.texts().size() > boxes && !BoxCloser::OpenBox(); }, 5s));
      QTest::qWait(300);
      EXPECT_EQ(std::vector(closer.texts().begin() + boxes, closer.texts().end()),
                std::vector<std::string>{f.message});
      EXPECT_FALSE(w->Timer2.isActive());
      // The tick that failed still counted its poll; every reply was counted.
      const auto sent = static_cast<qint64>(module.sim.Stats().requests - start);
      EXPECT_EQ(w->ui.lblCounter->text().toInt(), sent + 2);
      EXPECT_EQ(w->vars.RecvCount, sent + 1);
    } else {
      EXPECT_TRUE(WaitFor([&] { return f.box(*w)->text() == "1"; }));
      ASSERT_TRUE(RequestsArrive(module.sim, module.sim.Stats().requests + 2));
      EXPECT_TRUE(w->Timer2.isActive());
      EXPECT_EQ(closer.texts().size(), boxes);
      QTest::mouseClick(w->ui.cmdStopOnce, Qt::LeftButton);
      QTest::qWait(100);  // the last reply comes in
    }
    Retype(f.box(*w), QString::fromUtf8(f.good));
  }
  w->Timer2.stop();
}

}  // namespace
