// The diagnostics panel fed frames, bytes and readings on a clock the test
// moves: lines and verdicts, the list's bound and how it catches up, the copy
// and clear buttons under a real mouse, Ctrl+C, the trend's figures, the
// timers, and the names of its controls.
#include "ui/diagnostics_panel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <string>
#include <vector>

#include "../diag/diag_support.h"
#include "real_input.h"
#include "ui/traffic_list.h"
#include "ui/trend_chart.h"

using namespace std::chrono_literals;

namespace {

// The request frame that every test here sends. kReadTwoLine is how the list shows it after the
// leading time of day, which each test puts in front itself.
const Bytes kReadTwo = {0x01, 0x03, 0x00, 0x00, 0x00, 0x02, 0xC4, 0x0B};
const QString kReadTwoLine = QStringLiteral("→ 01 03 00 00 00 02 C4 0B");

// "01 03 04" -> bytes
Bytes Hex(const char* text) {
  // The text is split on single spaces, skipping empty parts so that doubled spaces add no bytes.
  // Each pair is read as base 16, and because toUInt's ok flag is not checked, a pair that is not
  // hex becomes 0.
  Bytes bytes;
  for (const QString& pair : QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts))
    bytes.push_back(static_cast<std::uint8_t>(pair.toUInt(nullptr, 16)));
  return bytes;
}

// The correct reply to kReadTwo, the same bytes as the "correct" case below. Exchange delivers it
// 20 ms after the request.
const Bytes kGoodRead = Hex("01 03 04 01 9F 00 00 CB E1");

// Splitting an empty string would give one empty line, since "".split gives [""] of size 1. An
// empty list therefore maps to no lines, and an emptied list compares equal to QStringList().
QStringList ListLines(const TrafficList* list) {
  const QString text = list->toPlainText();
  return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

QString Clipboard() { return QApplication::clipboard()->text(); }

// The statistics label's text with every count at zero and no response time. Tests expect it while
// the panel is hidden and right after a clear.
const QString kNothingCounted =
    QStringLiteral("请求 0，正确 0，异常响应 0，CRC错误 0，其他错误 0，无应答 0；响应时间 无");

// The panel on a clock of the test's own: moments are offsets from 12:00:00
// local time (UTC+8), as in the core's tests.
class ClockedPanel {
 public:
  ClockedPanel() { panel.resize(800, 640); }

  void Show() {
    panel.show();
    // Waiting until the window is exposed lets the later real mouse clicks, wheel turns and
    // scroll-bar checks act on a window that is actually laid out on screen.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&panel));
  }
  // Every feeding helper first moves the test clock to the event's moment. That way the panel's
  // clock, which reads now, agrees with the stamp passed in.
  void Send(const Bytes& frame, std::chrono::nanoseconds at) {
    now = At(at);
    panel.NoteSent(frame, now);
  }
  void Receive(const Bytes& chunk, std::chrono::nanoseconds at) {
    now = At(at);
    panel.NoteBytes(chunk, now);
  }
  void Reading(int ppm, std::chrono::nanoseconds at) {
    now = At(at);
    panel.NoteReading(static_cast<std::uint16_t>(ppm), now);
  }
  // A read request at `at` and its correct reply 20 ms later.
  void Exchange(std::chrono::nanoseconds at) {
    Send(kReadTwo, at);
    Receive(kGoodRead, at + 20ms);
  }
  // Refresh with the clock set to `at` makes the panel judge, as of that moment, any silence that
  // ends a cut reply or a missing one. No real timer has to fire.
  void RefreshAt(std::chrono::nanoseconds at) {
    now = At(at);
    panel.Refresh();
  }
  // Only timers that are direct children of the panel count. Timers owned by nested controls are
  // not looked at.
  bool AnyTimerActive() const {
    for (const QTimer* timer : panel.findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly))
      if (timer->isActive()) return true;
    return false;
  }
  // The log's own text as the list should hold it: without the final line end.
  QString LogText() const {
    QString text = QString::fromStdString(panel.Log().Text());
    text.chop(1);
    return text;
  }

  // Members are initialised in declaration order. The zone comes first, so At(0ns) and every time
  // of day the panel formats use UTC+8 and read as 12:00:00.
  ScopedZone zone{"CST-8"};
  // now is declared before panel, so the panel's clock lambda never reads an uninitialised stamp.
  Stamp now = At(0ns);
  DiagnosticsPanel panel{nullptr, [this] { return now; }};
  const DiagnosticsControls& ui = panel.Controls();
};

// Combining the gtest fixture with ClockedPanel lets TEST_F bodies call Show, Exchange, RefreshAt
// and read ui directly.
class DiagnosticsPanelTest : public ::testing::Test, public ClockedPanel {};

struct ReplyCase {
  const char* name;
  // Each chunk is fed separately at 20 ms. The "two chunks" case checks that the chunks join into
  // one reply line, not two.
  std::vector<const char*> chunks;  // all arriving 20 ms after the request
  QString replyLine;
  QString stats;
};

TEST(DiagnosticsPanelLines, EachReplyGetsItsLineVerdictAndCount) {
  const ReplyCase cases[] = {
      {"correct",
       {"01 03 04 01 9F 00 00 CB E1"},
       QStringLiteral("12:00:00.020 ← 01 03 04 01 9F 00 00 CB E1  20.0 ms  正确"),
       QStringLiteral("请求 1，正确 1，异常响应 0，CRC错误 0，其他错误 0，无应答 0；"
                      "响应时间 最小 20.0 ms，中位 20.0 ms，最大 20.0 ms")},
      {"correct in two chunks",
       {"01 03 04 01", "9F 00 00 CB E1"},
       QStringLiteral("12:00:00.020 ← 01 03 04 01 9F 00 00 CB E1  20.0 ms  正确"),
       QStringLiteral("请求 1，正确 1，异常响应 0，CRC错误 0，其他错误 0，无应答 0；"
                      "响应时间 最小 20.0 ms，中位 20.0 ms，最大 20.0 ms")},
      {"CRC error",
       {"01 03 04 01 9F 00 00 CB E2"},
       QStringLiteral("12:00:00.020 ← 01 03 04 01 9F 00 00 CB E2  20.0 ms  CRC错误"),
       QStringLiteral("请求 1，正确 0，异常响应 0，CRC错误 1，其他错误 0，无应答 0；响应时间 无")},
      {"wrong station",
       {"02 03 04 01 9F 00 00 F8 E1"},
       QStringLiteral("12:00:00.020 ← 02 03 04 01 9F 00 00 F8 E1  20.0 ms  站号不符"),
       QStringLiteral("请求 1，正确 0，异常响应 0，CRC错误 0，其他错误 1，无应答 0；响应时间 无")},
      {"wrong function",
       {"01 04 04 01 9F 00 00 CA 56"},
       QStringLiteral("12:00:00.020 ← 01 04 04 01 9F 00 00 CA 56  20.0 ms  功能码不符"),
       QStringLiteral("请求 1，正确 0，异常响应 0，CRC错误 0，其他错误 1，无应答 0；响应时间 无")},
      {"cut short, ended by silence",
       {"01 03 04 01 9F"},
       QStringLiteral("12:00:00.020 ← 01 03 04 01 9F  20.0 ms  长度不符"),
       QStringLiteral("请求 1，正确 0，异常响应 0，CRC错误 0，其他错误 1，无应答 0；响应时间 无")},
      {"exception",
       {"01 83 02 C0 F1"},
       QStringLiteral("12:00:00.020 ← 01 83 02 C0 F1  20.0 ms  异常响应 02: 非法数据地址"),
       QStringLiteral("请求 1，正确 0，异常响应 1，CRC错误 0，其他错误 0，无应答 0；响应时间 无")},
      {"silence",
       {},
       QStringLiteral("12:00:01.000 ← 无应答"),
       QStringLiteral("请求 1，正确 0，异常响应 0，CRC错误 0，其他错误 0，无应答 1；响应时间 无")},
  };
  // Each case gets a fresh ClockedPanel, so the counts in c.stats start from zero.
  for (const ReplyCase& c : cases) {
    SCOPED_TRACE(c.name);
    ClockedPanel p;
    p.Show();
    p.Send(kReadTwo, 0ms);
    for (const char* chunk : c.chunks) p.Receive(Hex(chunk), 20ms);
    p.RefreshAt(1500ms);  // past the silence after the reply and the 1 s without one
    EXPECT_EQ(ListLines(p.ui.lstTraffic),
              (QStringList{QStringLiteral("12:00:00.000 ") + kReadTwoLine, c.replyLine}));
    EXPECT_EQ(p.ui.lblLinkStats->text(), c.stats);
  }
}

TEST_F(DiagnosticsPanelTest, ListKeepsTheNewest2000Lines) {
  Show();
  // 1050 exchanges, 50 ms apart, give 2100 lines. Keeping 2000 drops the first 100 lines, which
  // are exchanges 0 to 49, so the first line left is exchange 50's request at 50 × 50 ms = 2.5 s.
  for (int k = 0; k < 1050; ++k) {
    Exchange(k * 50ms);
    RefreshAt(k * 50ms + 20ms);
  }
  const QStringList lines = ListLines(ui.lstTraffic);
  ASSERT_EQ(lines.size(), 2000);
  EXPECT_EQ(lines.join(QLatin1Char('\n')), LogText());
  // 2,100 lines went in: the first 50 exchanges are gone.
  EXPECT_EQ(lines.front(), QStringLiteral("12:00:02.500 ") + kReadTwoLine);
}

TEST_F(DiagnosticsPanelTest, NewLinesAreAppendedWithoutRewritingTheOldOnes) {
  Show();
  for (int k = 0; k < 10; ++k) Exchange(k * 50ms);
  RefreshAt(500ms);
  // characterCount includes the document's final paragraph separator. before-1 is therefore where
  // appended text starts, and any change at an earlier position would mean old lines were
  // rewritten.
  const int before = ui.lstTraffic->document()->characterCount();
  int firstChange = before;
  // The connection is made only after the first ten exchanges are shown, so firstChange tracks
  // only the edits caused by the eleventh exchange.
  QObject::connect(ui.lstTraffic->document(), &QTextDocument::contentsChange,
                   [&](int position, int, int) { firstChange = std::min(firstChange, position); });
  Exchange(500ms);
  RefreshAt(520ms);
  EXPECT_GE(firstChange, before - 1);
  EXPECT_EQ(ListLines(ui.lstTraffic).join(QLatin1Char('\n')), LogText());
}

TEST_F(DiagnosticsPanelTest, HiddenItOnlyFeedsItsCoreAndCatchesUpWhenShown) {
  // The panel is never shown here. These 1050 exchanges plus a request with a cut reply only go to
  // its core: no lines, counts, trend text or timers yet.
  for (int k = 0; k < 1050; ++k) Exchange(k * 50ms);
  Send(kReadTwo, 52500ms);
  Receive(Hex("01 03 04"), 52520ms);
  Reading(415, 52520ms);
  EXPECT_EQ(ui.lstTraffic->LineCount(), 0);
  EXPECT_EQ(ui.lblLinkStats->text(), kNothingCounted);
  EXPECT_EQ(ui.lblTrendStats->text(), QStringLiteral("最近 30 秒无读数"));
  EXPECT_FALSE(AnyTimerActive());

  // The clock is set to 53 s before Show. The catch-up then judges the last, three-byte reply
  // against a moment well past its silence, so it counts as one other error: 1051 requests, 1050
  // correct.
  now = At(53s);
  Show();
  const QStringList lines = ListLines(ui.lstTraffic);
  ASSERT_EQ(lines.size(), 2000);
  EXPECT_EQ(lines.join(QLatin1Char('\n')), LogText());
  EXPECT_EQ(lines.back(), QStringLiteral("12:00:52.520 ← 01 03 04  20.0 ms  长度不符"));
  EXPECT_EQ(ui.lblLinkStats->text(),
            QStringLiteral("请求 1051，正确 1050，异常响应 0，CRC错误 0，其他错误 1，无应答 0；"
                           "响应时间 最小 20.0 ms，中位 20.0 ms，最大 20.0 ms"));
  EXPECT_TRUE(ui.lblTrendStats->text().contains(QStringLiteral("当前 415 ppm")));
}

TEST_F(DiagnosticsPanelTest, TimersRunOnlyWhileShownAndSomethingIsDue) {
  Show();
  EXPECT_FALSE(AnyTimerActive());
  Send(kReadTwo, 0ms);
  // After a request, a timer must run until the reply is judged complete or 1 s of silence turns
  // into a "no reply" line.
  EXPECT_TRUE(AnyTimerActive());  // the reply, or its absence, is due
  Receive(kGoodRead, 20ms);
  RefreshAt(20ms);
  EXPECT_FALSE(AnyTimerActive());  // a complete reply leaves nothing due

  Reading(415, 20ms);
  // A new reading starts a timer to redraw the trend, even though no exchange is pending.
  EXPECT_TRUE(AnyTimerActive());  // the trend is to be shown
  // Once hidden, nothing starts a timer: not a new request, not a partial reply, not a reading.
  panel.hide();
  EXPECT_FALSE(AnyTimerActive());
  Send(kReadTwo, 50ms);
  Receive(Hex("01 03"), 70ms);
  Reading(416, 70ms);
  EXPECT_FALSE(AnyTimerActive());
}

TEST_F(DiagnosticsPanelTest, ListFollowsTheNewestLineUnlessScrolledUp) {
  Show();
  // 100 exchanges make 200 lines, enough to need a scroll bar at 800×640.
  for (int k = 0; k < 100; ++k) Exchange(k * 50ms);
  RefreshAt(5s);
  QScrollBar* bar = ui.lstTraffic->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  EXPECT_EQ(bar->value(), bar->maximum());

  // Turning the wheel up moves the view off the bottom. After that, new lines must leave the
  // scroll position untouched.
  TurnWheel(ui.lstTraffic, 5);
  const int reading = bar->value();
  ASSERT_LT(reading, bar->maximum());
  for (int k = 100; k < 110; ++k) Exchange(k * 50ms);
  RefreshAt(6s);
  EXPECT_EQ(bar->value(), reading);  // the lines being read stay where they are

  // Turning the wheel back down to the maximum restores following. After 120 exchanges the list
  // holds 240 lines and stays at the bottom.
  TurnWheel(ui.lstTraffic, -100);
  ASSERT_EQ(bar->value(), bar->maximum());
  for (int k = 110; k < 120; ++k) Exchange(k * 50ms);
  RefreshAt(7s);
  EXPECT_EQ(bar->value(), bar->maximum());
  EXPECT_EQ(ListLines(ui.lstTraffic).size(), 240);
}

TEST_F(DiagnosticsPanelTest, CopyPutsEveryLineOnTheClipboard) {
  Show();
  Exchange(0ms);
  Send(kReadTwo, 100ms);
  // With the clock at 1.2 s, the copy itself judges the second request's silence. Its "no reply"
  // line is stamped 100 ms + 1 s, giving 12:00:01.100.
  now = At(1200ms);  // the second request has gone unanswered, but no timer has said so
  QApplication::clipboard()->setText(QStringLiteral("before"));
  ClickIn(ui.cmdCopyLog);
  const QString expected = QStringLiteral(
      "12:00:00.000 → 01 03 00 00 00 02 C4 0B\n"
      "12:00:00.020 ← 01 03 04 01 9F 00 00 CB E1  20.0 ms  正确\n"
      "12:00:00.100 → 01 03 00 00 00 02 C4 0B\n"
      "12:00:01.100 ← 无应答\n");
  EXPECT_EQ(Clipboard(), expected);
  // The list gets the same line after the copy. The copy does not just put it on the clipboard.
  EXPECT_EQ(ListLines(ui.lstTraffic).join(QLatin1Char('\n')) + QLatin1Char('\n'), expected);
}

TEST_F(DiagnosticsPanelTest, ClearEmptiesLogAndStatisticsAndTheNextLinesShowAlone) {
  Show();
  Exchange(0ms);
  Reading(415, 20ms);
  RefreshAt(100ms);
  // Two lines, the request and its reply. The reading adds no line to the list.
  ASSERT_EQ(ui.lstTraffic->LineCount(), 2);

  ClickIn(ui.cmdClearLog);
  EXPECT_EQ(ui.lstTraffic->LineCount(), 0);
  EXPECT_EQ(ui.lblLinkStats->text(), kNothingCounted);
  ClickIn(ui.cmdCopyLog);
  EXPECT_EQ(Clipboard(), QString());
  // Clear empties the log and the link statistics, but the trend keeps its readings.
  EXPECT_TRUE(ui.lblTrendStats->text().contains(QStringLiteral("当前 415 ppm")));

  // As many lines as before: a view still counting from before the clear would see none.
  Exchange(200ms);
  RefreshAt(220ms);
  EXPECT_EQ(
      ListLines(ui.lstTraffic),
      (QStringList{QStringLiteral("12:00:00.200 ") + kReadTwoLine,
                   QStringLiteral("12:00:00.220 ← 01 03 04 01 9F 00 00 CB E1  20.0 ms  正确")}));
  EXPECT_TRUE(ui.lblLinkStats->text().startsWith(QStringLiteral("请求 1，正确 1，")));
}

TEST_F(DiagnosticsPanelTest, CtrlCCopiesTheSelectedLines) {
  // ShowActive gives the window keyboard focus. Otherwise the key presses below would go nowhere.
  ASSERT_TRUE(ShowActive(&panel));
  for (int k = 0; k < 3; ++k) Exchange(k * 50ms);
  RefreshAt(200ms);
  const QStringList lines = ListLines(ui.lstTraffic);
  ASSERT_EQ(lines.size(), 6);

  ClickIn(ui.lstTraffic);
  ASSERT_TRUE(ui.lstTraffic->hasFocus());
  // Ctrl+Home goes to the top, Shift+Down extends the selection to the start of line two, and
  // Shift+End extends it to the end of that line. Exactly lines[0] and lines[1] are selected, with
  // no trailing newline.
  PressKey(Qt::Key_Home, Qt::ControlModifier);
  PressKey(Qt::Key_Down, Qt::ShiftModifier);
  PressKey(Qt::Key_End, Qt::ShiftModifier);
  QApplication::clipboard()->setText(QStringLiteral("before"));
  PressKey(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(Clipboard(), lines[0] + QLatin1Char('\n') + lines[1]);
  EXPECT_EQ(ListLines(ui.lstTraffic), lines);  // read-only: the keys changed nothing
}

struct TrendCase {
  const char* name;
  int fromSecond;  // a reading each second from here to toSecond
  int toSecond;
  // A plain function pointer. The cases' lambdas capture nothing, so they convert to it.
  int (*ppmAt)(int second);
  int nowSecond;
  QString stats;
  QString spoken;
};

TEST(DiagnosticsPanelTrend, StatisticsAndSpokenNameCoverTheLast30Seconds) {
  // With "steady", 31 readings from 0 to 30 s are 415 except one 418 and one 412, so the mean is
  // 415.0 and the span is 6. In the second case, 16 even seconds at 415 and 15 odd at 416 give 415
  // + 15/31 ≈ 415.48, shown as 415.5.
  const TrendCase cases[] = {
      {"steady", 0, 30, [](int s) { return s == 10   ? 418
                                           : s == 20 ? 412
                                                     : 415; }, 30,
       QStringLiteral("最近 30 秒\n当前 415 ppm\n最低 412 ppm\n最高 418 ppm\n平均 415.0 ppm\n跨度 "
                      "6 ppm\n稳定"),
       QStringLiteral("二氧化碳 当前 415 ppm，最低 412 ppm，最高 418 ppm（最近 30 秒）")},
      {"steady, mean between two values", 0, 30, [](int s) { return s % 2 == 0 ? 415 : 416; }, 30,
       QStringLiteral("最近 30 秒\n当前 415 ppm\n最低 415 ppm\n最高 416 ppm\n平均 415.5 ppm\n跨度 "
                      "1 ppm\n稳定"),
       QStringLiteral("二氧化碳 当前 415 ppm，最低 415 ppm，最高 416 ppm（最近 30 秒）")},
      {"drifting", 0, 30, [](int s) { return 400 + s; }, 30,
       QStringLiteral(
           "最近 30 秒\n当前 430 ppm\n最低 400 ppm\n最高 430 ppm\n平均 415.0 ppm\n跨度 30 ppm\n"
           "未稳定"),
       QStringLiteral("二氧化碳 当前 430 ppm，最低 400 ppm，最高 430 ppm（最近 30 秒）")},
      {"flat but only 10 s of it", 20, 30, [](int) { return 415; }, 30,
       QStringLiteral(
           "最近 30 秒\n当前 415 ppm\n最低 415 ppm\n最高 415 ppm\n平均 415.0 ppm\n跨度 0 ppm\n"
           "未稳定"),
       QStringLiteral("二氧化碳 当前 415 ppm，最低 415 ppm，最高 415 ppm（最近 30 秒）")},
      {"nothing in the last 30 s", 0, 10, [](int) { return 415; }, 60,
       QStringLiteral("最近 30 秒无读数"), QStringLiteral("二氧化碳 最近 30 秒无读数")},
  };
  for (const TrendCase& c : cases) {
    SCOPED_TRACE(c.name);
    ClockedPanel p;
    p.Show();
    // The loop is inclusive at both ends, so 0 to 30 is 31 readings. The "only 10 s" case feeds
    // seconds 20 to 30, too short a stretch to be called stable even though it is flat.
    for (int s = c.fromSecond; s <= c.toSecond; ++s) p.Reading(c.ppmAt(s), s * 1s);
    p.RefreshAt(c.nowSecond * 1s);
    EXPECT_EQ(p.ui.lblTrendStats->text(), c.stats);
    EXPECT_EQ(p.ui.picTrend->accessibleName(), c.spoken);
  }
}

TEST_F(DiagnosticsPanelTest, CopyDataPutsTheLastTenMinutesAsCsvOnTheClipboard) {
  Show();
  Reading(410, 0ms);
  Reading(415, 9min + 30s);
  Reading(418, 9min + 31500ms);
  // At 10 min 10 s, the ten-minute window begins at 10 s. The reading at 0 is left out and the two
  // later ones are kept, stamped with the zone's +08:00 offset.
  now = At(10min + 10s);  // the first reading is now older than ten minutes
  ClickIn(ui.cmdCopyTrend);
  EXPECT_EQ(Clipboard(), QStringLiteral("time,ppm\n"
                                        "2024-05-01T12:09:30.000+08:00,415\n"
                                        "2024-05-01T12:09:31.500+08:00,418\n"));
}

TEST(DiagnosticsPanelTimers, ShowsWhatArrivesWithoutBeingAsked) {
  // This panel has no injected clock. Only its own timers can notice the silence after the cut
  // reply, which is why the wait allows up to 10 s.
  DiagnosticsPanel panel;  // the real clock, and the panel's own timers
  panel.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
  panel.NoteSent(kReadTwo, StampNow());
  panel.NoteBytes(Hex("01 03 04 01 9F"), StampNow());  // cut short: only a silence ends it
  panel.NoteReading(415, StampNow());
  const DiagnosticsControls& ui = panel.Controls();
  // Two lines means the request plus the reply line that silence closes. That line appears only
  // after a timer fires.
  ASSERT_TRUE(QTest::qWaitFor([&] { return ListLines(ui.lstTraffic).size() == 2; }, 10'000));
  EXPECT_TRUE(ListLines(ui.lstTraffic).back().endsWith(QStringLiteral("长度不符")));
  EXPECT_TRUE(ui.lblLinkStats->text().startsWith(QStringLiteral("请求 1，正确 0，")));
  EXPECT_TRUE(ui.lblTrendStats->text().contains(QStringLiteral("当前 415 ppm")));
  EXPECT_TRUE(ui.picTrend->accessibleName().contains(QStringLiteral("当前 415 ppm")));
}

TEST_F(DiagnosticsPanelTest, EveryControlCarriesItsNameAndWhatAPersonHears) {
  struct Control {
    const char* name;
    QString spoken;
  };
  const Control controls[] = {
      {"fraTraffic", QStringLiteral("通讯记录")},
      {"lstTraffic", QStringLiteral("通讯记录")},
      {"cmdCopyLog", QStringLiteral("复制")},
      {"cmdClearLog", QStringLiteral("清空")},
      {"fraLinkStats", QStringLiteral("链路统计")},
      {"lblLinkStats", QString()},
      {"fraTrend", QStringLiteral("二氧化碳趋势")},
      {"picTrend", QStringLiteral("二氧化碳 最近 30 秒无读数")},
      {"lblTrendStats", QString()},
      {"cmdCopyTrend", QStringLiteral("复制数据")},
  };
  EXPECT_EQ(panel.objectName(), QStringLiteral("pnlDiagnostics"));
  EXPECT_EQ(panel.accessibleDescription(), QStringLiteral("pnlDiagnostics"));
  // Each control must be found exactly once by object name. Its accessible description repeats
  // that name, and its accessible name is what a screen reader speaks; the labels' accessible name
  // is empty.
  for (const Control& c : controls) {
    SCOPED_TRACE(c.name);
    const QString name = QString::fromLatin1(c.name);
    const QList<QWidget*> found = panel.findChildren<QWidget*>(name);
    ASSERT_EQ(found.size(), 1);
    QWidget* control = found.front();
    EXPECT_EQ(control->accessibleDescription(), name);
    EXPECT_EQ(control->accessibleName(), c.spoken);
    // For buttons and group boxes, the visible text or title must equal the spoken name, so a
    // person hears what is shown.
    if (auto* button = qobject_cast<QPushButton*>(control)) {
      EXPECT_EQ(button->text(), c.spoken);
    }
    if (auto* group = qobject_cast<QGroupBox*>(control)) {
      EXPECT_EQ(group->title(), c.spoken);
    }
  }
}

}  // namespace
