// The diagnostics panel in the real window, against the simulated module on a
// pseudo-terminal, clicked by a real mouse: the verdict each of the module's
// faults earns in the log and the statistics, and that opening, closing and
// using the panel changes nothing of what the window itself sends and shows.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTimer>
#include <cctype>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "modbus_oracle.h"
#include "real_input.h"
#include "ui/diagnostics_panel.h"
#include "ui/traffic_list.h"
#include "window_fixture.h"

namespace {

using namespace std::chrono_literals;

using Octets = std::vector<std::uint8_t>;

// body followed by its CRC, low byte first, by the tests' own CRC.
Octets WithCrc(const char* body) {
  Octets frame = Bytes(body);
  const std::uint16_t crc = oracle::Crc16Modbus(frame);
  frame.push_back(static_cast<std::uint8_t>(crc & 0xFFU));
  frame.push_back(static_cast<std::uint8_t>(crc >> 8));
  return frame;
}

QString Hex(const Octets& frame) {
  QStringList pairs;
  for (const std::uint8_t byte : frame)
    pairs << QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
  return pairs.join(QLatin1Char(' '));
}

// Runs the event loop as the program does until pred holds or timeout passes.
// QTest's waits sleep 10 ms between passes: bytes arriving meanwhile would be
// taken late, and a reply taken in two parts with a silence between them is
// two lines of the log.
template <typename Pred>
bool RunUntil(Pred pred, std::chrono::milliseconds timeout = 3s) {
  if (pred()) return true;
  QEventLoop loop;
  QTimer check;
  QObject::connect(&check, &QTimer::timeout, &loop, [&] {
    if (pred()) loop.quit();
  });
  check.start(5);
  QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
  loop.exec();
  return pred();
}

void RunFor(std::chrono::milliseconds time) {
  RunUntil([] { return false; }, time);
}

bool RequestsReach(const SimModule& module, std::size_t count) {
  return RunUntil([&] { return module.ReceivedFrames().size() >= count; });
}

QPushButton* DiagButton(const frmMain& w) {
  return w.findChild<QPushButton*>(QStringLiteral("cmdDiag"));
}

const DiagnosticsControls& Panel(const frmMain& w) { return w.diagnostics->Controls(); }

QStringList PanelLines(const frmMain& w) {
  const QString text = Panel(w).lstTraffic->toPlainText();
  return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

const QRegularExpression kTimeOfDay(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d "));
const QRegularExpression kResponseTime(QStringLiteral("  (\\d+\\.\\d) ms  "));

// A log line without its time of day, the response time as "*":
// "← 01 03 04 01 9F 00 00 CB E1  * ms  正确". A line without a time of day is
// kept whole, so the comparison shows it.
QString Shape(const QString& line) {
  if (!kTimeOfDay.match(line).hasMatch()) return line;
  QString shape = line.mid(13);
  shape.replace(kResponseTime, QStringLiteral("  * ms  "));
  return shape;
}

QStringList Shapes(const QStringList& lines) {
  QStringList shapes;
  for (const QString& line : lines) shapes << Shape(line);
  return shapes;
}

// One line after another, for comparisons that print readably.
std::string Text(const QStringList& lines) { return lines.join(QLatin1Char('\n')).toStdString(); }

// An entry of the list chosen by the mouse: the arrow, then the entry.
void ChooseEntry(QComboBox* list, int entry) {
  ClickIn(list, ArrowOf(list));
  QAbstractItemView* view = list->view();
  ASSERT_TRUE(RunUntil([&] { return view->window()->isVisible(); }));
  ClickIn(view->viewport(), view->visualRect(list->model()->index(entry, 0)).center());
  ASSERT_TRUE(RunUntil([&] { return !view->window()->isVisible(); }));
}

// A box's text replaced as a person does it: click in, select all, type.
void TypeInto(QLineEdit* box, const QString& text) {
  ClickIn(box);
  PressKey(Qt::Key_A, Qt::ControlModifier);
  TypeText(text);
}

// ---- Verdicts ----------------------------------------------------------------

const QString kRead = QStringLiteral("→ 01 03 00 00 00 02 C4 0B");
const QString kNoReply = QStringLiteral("← 无应答");

struct VerdictCase {
  const char* name;
  std::function<void(SimModule&)> arm;  // before the query
  std::vector<Octets> strayAfter;       // written once the module has the query
  int queries;
  QStringList lines;  // for each query
  QString counts;     // the statistics line up to its "；"
  bool timed;         // a correct reply: its time enters the statistics
};

std::ostream& operator<<(std::ostream& out, const VerdictCase& c) { return out << c.name; }

QString Counts(int requests, int valid, int exceptions, int crc, int other, int none) {
  return QStringLiteral("请求 %1，正确 %2，异常响应 %3，CRC错误 %4，其他错误 %5，无应答 %6")
      .arg(requests)
      .arg(valid)
      .arg(exceptions)
      .arg(crc)
      .arg(other)
      .arg(none);
}

QString ReplyLine(const Octets& reply, const char* verdict) {
  return QStringLiteral("← ") + Hex(reply) + QStringLiteral("  * ms  ") +
         QString::fromUtf8(verdict);
}

const Octets kGoodReply = WithCrc("01 03 04 01 9F 00 00");

std::vector<VerdictCase> VerdictCases() {
  const auto none = [](SimModule&) {};
  const auto drop = [](SimModule& m) { m.DropNext(1); };
  Octets corrupted = kGoodReply;
  corrupted[3] ^= 0x01;  // the module's fault flips the low bit of the value's high byte
  return {
      {"good reply",
       none,
       {},
       1,
       {kRead, ReplyLine(kGoodReply, "正确")},
       Counts(1, 1, 0, 0, 0, 0),
       true},
      {"dropped reply", drop, {}, 1, {kRead, kNoReply}, Counts(1, 0, 0, 0, 0, 1), false},
      {"silent for two queries",
       [](SimModule& m) { m.DropNext(2); },
       {},
       2,
       {kRead, kNoReply},
       Counts(2, 0, 0, 0, 0, 2),
       false},
      {"corrupted reply",
       [](SimModule& m) { m.CorruptNext(1); },
       {},
       1,
       {kRead, ReplyLine(corrupted, "CRC错误")},
       Counts(1, 0, 0, 1, 0, 0),
       false},
      {"another station answers",
       drop,
       {WithCrc("02 03 04 01 9F 00 00")},
       1,
       {kRead, ReplyLine(WithCrc("02 03 04 01 9F 00 00"), "站号不符")},
       Counts(1, 0, 0, 0, 1, 0),
       false},
      {"another function answers",
       drop,
       {WithCrc("01 04 04 01 9F 00 00")},
       1,
       {kRead, ReplyLine(WithCrc("01 04 04 01 9F 00 00"), "功能码不符")},
       Counts(1, 0, 0, 0, 1, 0),
       false},
      {"reply cut short",
       [](SimModule& m) { m.CutNext(5); },
       {},
       1,
       {kRead, ReplyLine(Bytes("01 03 04 01 9F"), "长度不符")},
       Counts(1, 0, 0, 0, 1, 0),
       false},
      {"exception",
       [](SimModule& m) { m.SetExceptionNext(1); },
       {},
       1,
       {kRead, ReplyLine(WithCrc("01 83 04"), "异常响应 04: 从站设备故障")},
       Counts(1, 0, 1, 0, 0, 0),
       false},
  };
}

// The window shown and active with its panel opened by a click. The module
// answers at memory speed: each reply arrives in one piece, so no pause of a
// busy machine can cut it in two (wire-true, one byte a character time, a
// pause of the window's thread longer than 3.5 characters would).
class PanelOpen : public ConnectedWindow {
 public:
  PanelOpen() {
    EXPECT_TRUE(ShowActive(w.get()));
    ClickIn(DiagButton(*w));
    EXPECT_TRUE(w->diagnostics->isVisible());
  }
};

class PanelVerdicts : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(PanelVerdicts, LogLineAndStatisticsNameWhatTheModuleDid) {
  const VerdictCase& c = GetParam();
  PanelOpen window;
  frmMain& w = *window.w;
  c.arm(window.module.sim);

  QStringList expected;
  for (int q = 0; q < c.queries; ++q) {
    ClickIn(w.ui.comDoOnce);
    ASSERT_TRUE(RequestsReach(window.module.sim, static_cast<std::size_t>(q + 1)));
    for (const Octets& stray : c.strayAfter) window.module.sim.SendStray(stray);
    expected += c.lines;
    // "无应答" only after a second without a reply, and once: so it is waited
    // for before the next query, which would otherwise end the wait early.
    EXPECT_TRUE(RunUntil([&] { return Shapes(PanelLines(w)) == expected; }, 5s))
        << Text(PanelLines(w));
  }
  // Nothing more falls due: no second "无应答", no line for a closed reply.
  RunFor(1200ms);
  const QStringList lines = PanelLines(w);
  ASSERT_EQ(Text(Shapes(lines)), Text(expected)) << Text(lines);

  const std::string stats = Panel(w).lblLinkStats->text().toStdString();
  if (c.timed) {
    const QString time = kResponseTime.match(lines.last()).captured(1);
    EXPECT_EQ(stats,
              (c.counts + QStringLiteral("；响应时间 最小 %1 ms，中位 %1 ms，最大 %1 ms").arg(time))
                  .toStdString());
  } else {
    EXPECT_EQ(stats, (c.counts + QStringLiteral("；响应时间 无")).toStdString());
  }
}

INSTANTIATE_TEST_SUITE_P(DiagnosticsWindow, PanelVerdicts, ::testing::ValuesIn(VerdictCases()),
                         [](const ::testing::TestParamInfo<VerdictCase>& info) {
                           std::string name = info.param.name;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

// ---- The window unchanged by the panel -----------------------------------------

// "name = value" lines in name order, for comparisons that show what differs.
std::string Listed(const std::map<QString, QString>& values) {
  std::string text;
  for (const auto& [name, value] : values)
    text += (name + QStringLiteral(" = ") + value).toStdString() + '\n';
  return text;
}

// Every named control's place in the window and whether it shows, the panel's
// own controls left out.
std::string ControlPlaces(const frmMain& w) {
  std::map<QString, QString> places;
  for (const QWidget* child : w.findChildren<QWidget*>()) {
    const QString name = child->objectName();
    if (name.isEmpty() || name.startsWith(QStringLiteral("qt_")) ||
        w.diagnostics->isAncestorOf(child) || child == w.diagnostics)
      continue;
    const QRect r(child->mapTo(&w, QPoint(0, 0)), child->size());
    places[name] = QStringLiteral("%1,%2 %3x%4%5")
                       .arg(r.x())
                       .arg(r.y())
                       .arg(r.width())
                       .arg(r.height())
                       .arg(child->isVisibleTo(&w) ? QString() : QStringLiteral(" hidden"));
  }
  return Listed(places);
}

TEST(DiagnosticsWindow, OpeningWidensTheWindowAndClosingRestoresItWithNoControlMoved) {
  ConnectedWindow c;
  frmMain& w = *c.w;
  ASSERT_TRUE(ShowActive(&w));
  QPushButton* button = DiagButton(w);
  ASSERT_NE(button, nullptr);
  ASSERT_EQ(w.size(), QSize(760, 560));
  EXPECT_EQ(button->text(), QStringLiteral("诊断 >>"));
  EXPECT_FALSE(w.diagnostics->isVisible());
  const auto places = ControlPlaces(w);

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ClickIn(button);
    ASSERT_TRUE(w.diagnostics->isVisible());
    EXPECT_EQ(button->text(), QStringLiteral("<< 诊断"));
    EXPECT_GT(w.width(), 760);
    EXPECT_EQ(w.height(), 560);
    EXPECT_EQ(w.diagnostics->geometry(), QRect(760, 0, w.width() - 760, 560));
    // Still of fixed size: a person cannot drag it open or shut.
    EXPECT_EQ(w.minimumSize(), w.maximumSize());
    EXPECT_EQ(ControlPlaces(w), places);

    ClickIn(button);
    EXPECT_FALSE(w.diagnostics->isVisible());
    EXPECT_EQ(button->text(), QStringLiteral("诊断 >>"));
    EXPECT_EQ(w.size(), QSize(760, 560));
    EXPECT_EQ(w.minimumSize(), w.maximumSize());
    EXPECT_EQ(ControlPlaces(w), places);
  }
}

// What the window defines after a step: every box, list and label outside the
// panel, the lamp in front, the timer, the port, the handlers' variables.
std::string WindowView(const frmMain& w) {
  std::map<QString, QString> view;
  for (const QWidget* child : w.findChildren<QWidget*>()) {
    const QString name = child->objectName();
    if (name.isEmpty() || name.startsWith(QStringLiteral("qt_")) ||
        w.diagnostics->isAncestorOf(child))
      continue;
    if (const auto* box = qobject_cast<const QLineEdit*>(child)) {
      view[name] = box->text();
    } else if (const auto* text = qobject_cast<const QPlainTextEdit*>(child)) {
      view[name] = text->toPlainText();
    } else if (const auto* list = qobject_cast<const QComboBox*>(child)) {
      view[name] =
          QStringLiteral("%1 (entry %2)").arg(list->currentText()).arg(list->currentIndex());
    } else if (const auto* label = qobject_cast<const QLabel*>(child)) {
      view[name] = label->text();
    }
  }
  view[QStringLiteral("~lamp in front")] = FrontLampName(w);
  view[QStringLiteral("~Timer2")] = w.Timer2.isActive()
                                        ? QStringLiteral("every %1 ms").arg(w.Timer2.interval())
                                        : QStringLiteral("stopped");
  view[QStringLiteral("~port")] =
      QStringLiteral("COM%1 %2 %3, threshold %4")
          .arg(w.MSComm1.CommPort())
          .arg(w.MSComm1.Settings())
          .arg(w.MSComm1.PortOpen() ? QStringLiteral("open") : QStringLiteral("closed"))
          .arg(w.MSComm1.RThreshold());
  const WindowState& v = w.vars;
  view[QStringLiteral("~vars")] =
      QStringLiteral(
          "CommNum %1 CommRate %2 PortReady %3 CmdKind %4 RecvThreshold %5 "
          "RecvCount %6 ParamIndex %7")
          .arg(v.CommNum)
          .arg(v.CommRate)
          .arg(v.PortReady ? 1 : 0)
          .arg(v.CmdKind)
          .arg(v.RecvThreshold)
          .arg(v.RecvCount)
          .arg(v.ParamIndex);
  return Listed(view);
}

// One fresh window run through every handler once, the panel closed or open.
class Session {
 public:
  explicit Session(bool panelOpen) {
    EXPECT_TRUE(ShowActive(c.w.get()));
    if (panelOpen) ClickIn(DiagButton(*c.w));
  }

  frmMain& w() { return *c.w; }
  const FormControls& ui() { return c.w->ui; }

  // A click that sends `requests` requests; returns once every reply is in and handled.
  void ClickAndAwaitReplies(QWidget* control, std::size_t requests = 1) {
    const std::size_t before = c.module.sim.ReceivedFrames().size();
    const qint32 eventsBefore = w().vars.RecvCount;
    ClickIn(control);
    ASSERT_TRUE(RequestsReach(c.module.sim, before + requests));
    AwaitReplies(eventsBefore);
  }

  void AwaitReplies(qint32 eventsBefore) {
    const std::uint64_t sent = c.module.sim.Stats().requests;
    ASSERT_TRUE(RunUntil([&] { return c.module.sim.Stats().replies == sent; }));
    ASSERT_TRUE(RunUntil([&] { return w().vars.RecvCount > eventsBefore; }));
    RunFor(50ms);  // room for anything the reply might still set off
  }

  // The view after the step, headed by the requests it sent and the messages it showed.
  std::string Record(std::size_t framesBefore) {
    std::string record = "requests:";
    const auto frames = c.module.sim.ReceivedFrames();
    for (std::size_t k = framesBefore; k < frames.size(); ++k)
      record += " [" + Hex(frames[k]).toStdString() + "]";
    record += "\nmessages: " + c.messages.texts().join(QStringLiteral(" | ")).toStdString();
    record += "\ncomm.set: " + c.dir.readCommSet().toStdString() + "\n";
    c.messages.clear();
    return record + WindowView(w());
  }

  ConnectedWindow c;
};

struct Step {
  const char* name;
  std::size_t requests;  // the step sends this many
  std::function<void(Session&)> act;
};

const std::vector<Step>& Steps() {
  static const std::vector<Step> steps = {
      {"单次", 1, [](Session& s) { s.ClickAndAwaitReplies(s.ui().comDoOnce); }},
      {"循环 three ticks, then 停止", 3,
       [](Session& s) {
         TypeInto(s.ui().txtTimerSet, QStringLiteral("400"));
         ClickIn(s.ui().cmdOneM);
         // 循环 starts both counters at 1; each tick adds one to each.
         ASSERT_TRUE(RunUntil(
             [&] {
               return s.ui().lblCounter->text() == QStringLiteral("4") &&
                      s.ui().lblErrCounter->text() == QStringLiteral("4");
             },
             5s));
         ClickIn(s.ui().cmdStopOnce);
         RunFor(50ms);
       }},
      {"读出(0)", 1, [](Session& s) { s.ClickAndAwaitReplies(s.ui().cmdREAD[0]); }},
      {"写入 1.0500", 1,
       [](Session& s) {
         TypeInto(s.ui().txtsetValue[0], QStringLiteral("1.0500"));
         s.ClickAndAwaitReplies(s.ui().cmdSet[0]);
       }},
      {"设置 12", 1,
       [](Session& s) {
         TypeInto(s.ui().txtsetValue[1], QStringLiteral("12"));
         s.ClickAndAwaitReplies(s.ui().cmdSet[1]);
       }},
      {"读出(1)", 1, [](Session& s) { s.ClickAndAwaitReplies(s.ui().cmdREAD[1]); }},
      {"读地址", 1, [](Session& s) { s.ClickAndAwaitReplies(s.ui().cmdReadAdd); }},
      {"执行 1 to 7", 1,
       [](Session& s) {
         TypeInto(s.ui().txtSetID[1], QStringLiteral("7"));
         s.ClickAndAwaitReplies(s.ui().cmdChangeID);
       }},
      {"单次 at station 7", 1, [](Session& s) { s.ClickAndAwaitReplies(s.ui().comDoOnce); }},
      {"COM3 chosen in the port list", 0, [](Session& s) { ChooseEntry(s.ui().Combo1, 2); }},
      {"19200 chosen, 保存设置", 0,
       [](Session& s) {
         ChooseEntry(s.ui().Combo2, 3);
         ClickIn(s.ui().cmdCom);
       }},
  };
  return steps;
}

// The panel's buttons and its opening and closing, one before each step.
const std::vector<std::function<void(Session&)>>& PanelUses() {
  static const std::vector<std::function<void(Session&)>> uses = {
      [](Session& s) {
        QApplication::clipboard()->clear();
        ClickIn(Panel(s.w()).cmdCopyLog);
        EXPECT_EQ(QApplication::clipboard()->text().toStdString(), s.w().diagnostics->Log().Text());
      },
      [](Session& s) {
        ClickIn(Panel(s.w()).cmdClearLog);
        EXPECT_EQ(Panel(s.w()).lstTraffic->LineCount(), 0);
      },
      [](Session& s) {
        ClickIn(Panel(s.w()).cmdCopyTrend);
        EXPECT_TRUE(QApplication::clipboard()->text().startsWith(QStringLiteral("time,ppm\n")));
      },
      [](Session& s) {
        ClickIn(DiagButton(s.w()));  // closed for a moment, then open again
        EXPECT_FALSE(s.w().diagnostics->isVisible());
        ClickIn(DiagButton(s.w()));
        EXPECT_TRUE(s.w().diagnostics->isVisible());
      },
  };
  return uses;
}

std::vector<std::string> RunEveryHandler(bool panelOpen) {
  Session s(panelOpen);
  std::vector<std::string> records;
  for (std::size_t k = 0; k < Steps().size(); ++k) {
    const Step& step = Steps()[k];
    SCOPED_TRACE(step.name);
    if (panelOpen) PanelUses()[k % PanelUses().size()](s);
    const std::size_t framesBefore = s.c.module.sim.ReceivedFrames().size();
    step.act(s);
    EXPECT_EQ(s.c.module.sim.ReceivedFrames().size(), framesBefore + step.requests);
    records.push_back(s.Record(framesBefore));
  }
  if (panelOpen) {
    // It heard the run: the trend holds the readings of 单次, 循环 and 单次 again.
    EXPECT_EQ(s.w().diagnostics->Trend().Readings().size(), 5U);
  }
  return records;
}

TEST(DiagnosticsWindow, EveryHandlerSendsAndShowsTheSameWithThePanelInUse) {
  const std::vector<std::string> closed = RunEveryHandler(false);
  const std::vector<std::string> open = RunEveryHandler(true);
  ASSERT_EQ(closed.size(), Steps().size());
  ASSERT_EQ(open.size(), Steps().size());
  for (std::size_t k = 0; k < Steps().size(); ++k) {
    SCOPED_TRACE(Steps()[k].name);
    EXPECT_EQ(open[k], closed[k]);
  }
  // The run did what it says: the echo of 执行 moved both address boxes to 7,
  // and 保存设置 saved the new rate.
  EXPECT_NE(closed[7].find("txtStationID = 7\n"), std::string::npos) << closed[7];
  EXPECT_NE(closed.back().find("串口设置保存成功"), std::string::npos) << closed.back();
  EXPECT_NE(closed.back().find("comm.set: 3,19200"), std::string::npos) << closed.back();
}

}  // namespace
