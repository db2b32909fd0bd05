// Keyboard focus, box widths and the reading panel's colour, on a shown window
// driven by real key and mouse events.
//
// Offscreen, the window is active as soon as it is shown and no window manager
// sits between the keyboard and the window; on a desktop a window manager may
// hold the keys until the window is active, but Tab itself is not taken away,
// so the round below is the same there. scripts/check-real-window walks it on
// a real X server with xdotool.
#include <gtest/gtest.h>
#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QtMath>

#include "real_input.h"
#include "window_fixture.h"

namespace {

using ShownWindow = ClosedPortWindow;

// Every visible control that takes the keyboard, in the order Tab reaches it:
// the left column top to bottom, the right column, then the groups below,
// and last the button that opens the diagnostics panel (closed here).
const QStringList kTabRound = {
    "txtStationID", "txtFunID",       "txtStartID", "txtDataLength",  "txtValue(0)",
    "Combo1",       "Combo2",         "cmdCom",     "txtsetValue(0)", "cmdREAD(0)",
    "cmdSet(0)",    "txtsetValue(1)", "cmdREAD(1)", "cmdSet(1)",      "txtSetID(0)",
    "txtSetID(1)",  "cmdChangeID",    "cmdReadAdd", "txtTimerSet",    "comDoOnce",
    "cmdOneM",      "cmdStopOnce",    "txtCommand", "txtState",       "cmdDiag",
};

QString FocusName() {
  const QWidget* focus = QApplication::focusWidget();
  return focus ? focus->objectName() : QStringLiteral("(nothing)");
}

struct Walk {
  const char* name;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  bool forward;
};

void PrintTo(const Walk& walk, std::ostream* out) { *out << walk.name; }

class TabRound : public ShownWindow, public ::testing::WithParamInterface<Walk> {};

TEST_P(TabRound, VisitsExactlyTheVisibleControlsInOrderAndCloses) {
  const Walk walk = GetParam();
  ASSERT_TRUE(ShowActive(w.get()));
  ClickIn(w->ui.txtStationID);
  ASSERT_EQ(FocusName(), "txtStationID");

  QStringList expected = kTabRound;
  if (!walk.forward) std::reverse(expected.begin() + 1, expected.end());
  expected << kTabRound.front();

  QStringList visited = {FocusName()};
  for (qsizetype step = 0; step < 2 * kTabRound.size(); ++step) {
    PressKey(walk.key, walk.modifiers);
    visited << FocusName();
    const QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr) << "focus lost after " << visited.join(' ').toStdString();
    // Clipped by every parent: a box laid out past its panel's edge has nothing left.
    EXPECT_FALSE(focus->visibleRegion().isEmpty())
        << focus->objectName().toStdString() << " has the focus but cannot be seen";
    if (focus == w->ui.txtStationID) break;
  }
  EXPECT_EQ(visited.join(' ').toStdString(), expected.join(' ').toStdString());
  EXPECT_FALSE(w->ui.txtState->toPlainText().contains(QLatin1Char('\t')))
      << "the reply box kept the Tab as a character";
}

INSTANTIATE_TEST_SUITE_P(Keys, TabRound,
                         ::testing::Values(Walk{"Tab", Qt::Key_Tab, Qt::NoModifier, true},
                                           Walk{"ShiftTab", Qt::Key_Backtab, Qt::ShiftModifier,
                                                false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The width a line edit leaves its text: the style's contents rect less the
// text margins and the editor's own inset of 2 pixels a side. Text wider than
// that, caret included, is scrolled and its first digits cut off.
int TextRoom(const QLineEdit* box) {
  QStyleOptionFrame frame;
  frame.initFrom(box);
  frame.rect = box->rect();
  frame.lineWidth = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, box);
  frame.state |= QStyle::State_Sunken;
  const QRect contents = box->style()
                             ->subElementRect(QStyle::SE_LineEditContents, &frame, box)
                             .marginsRemoved(box->textMargins());
  return contents.width() - 2 * 2;
}

TEST_F(ShownWindow, BoxesShowTheWidestValueTheyHoldWhole) {
  w->show();
  struct Widest {
    const char* box;
    const char* text;
  };
  const Widest cases[] = {
      {"txtStationID", "255"},  {"txtFunID", "255"},          {"txtStartID", "255"},
      {"txtDataLength", "255"}, {"txtSetID(0)", "255"},       {"txtSetID(1)", "249"},
      {"txtTimerSet", "60000"}, {"txtsetValue(0)", "6.5535"}, {"txtsetValue(1)", "65535"},
      {"txtValue(0)", "65535"},
  };
  for (const Widest& c : cases) {
    SCOPED_TRACE(c.box);
    auto* box = control<QLineEdit>(c.box);
    ASSERT_NE(box, nullptr);
    const int textWidth = qCeil(QFontMetricsF(box->font()).horizontalAdvance(c.text));
    EXPECT_LE(textWidth + 1, TextRoom(box)) << c.text << " in a box " << box->width() << " wide";
  }
}

bool DarkColumn(const QImage& image, int x) {
  for (int y = 0; y < image.height(); ++y)
    if (qGray(image.pixel(x, y)) < 128) return true;
  return false;
}

TEST_F(ShownWindow, OldAddressBoxSitsInTheCaptionsBlankRun) {
  w->show();
  QWidget* caption = control("Label2(7)");
  const QRect box = control("txtSetID(0)")->geometry().translated(-caption->pos());
  const QImage painted = caption->grab().toImage();
  const int right = std::min(box.right(), painted.width() - 1);
  for (int x = std::max(box.left(), 0); x <= right; ++x)
    EXPECT_FALSE(DarkColumn(painted, x)) << "caption ink under the box at x=" << x;
  bool before = false;
  bool after = false;
  for (int x = 0; x < box.left(); ++x) before = before || DarkColumn(painted, x);
  for (int x = box.right() + 1; x < painted.width(); ++x) after = after || DarkColumn(painted, x);
  EXPECT_TRUE(before) << "将地址 is painted left of the box";
  EXPECT_TRUE(after) << "改为 is painted right of the box";
  EXPECT_LE(caption->geometry().right(), control("txtSetID(1)")->geometry().left());
}

TEST_F(ShownWindow, ReadingPanelIsTheWindowsGrey) {
  w->show();
  const QImage screen = w->grab().toImage();
  QWidget* panel = w->ui.PictureShow;
  // The panel's top right corner: no control lies there.
  const QPoint corner = panel->mapTo(w.get(), QPoint(panel->width() - 4, 4));
  const std::string grey = QColor(224, 224, 224).name().toStdString();
  EXPECT_EQ(QColor(screen.pixel(corner)).name().toStdString(), grey);
  EXPECT_EQ(QColor(screen.pixel(4, 4)).name().toStdString(), grey) << "the window itself";
}

}  // namespace
