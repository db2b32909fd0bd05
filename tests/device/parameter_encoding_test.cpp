#include <gtest/gtest.h>
#include <QLineEdit>
#include <QPushButton>

#include "device/parameter_encoding.h"
#include "window_fixture.h"

namespace {

// Values whose register value depends on the arithmetic being single
// precision: the typed value is taken as a float and row 0 is scaled in float.
// Worked out in double, every one of these sends another value; the comments
// give it.
struct SingleCase {
  int row;
  const char* typed;
  std::optional<std::uint16_t> sent;
};

const SingleCase kSingleCases[] = {
    {1, "2.50000001", 2},    // the float is 2.5, a half, to the even 2 (double: 3)
    {1, "3.49999999", 4},    // 3.5 as a float (double: 3)
    {1, "0.50000001", 0},    // 0.5 as a float (double: 1)
    {1, "-0.50000001", {}},  // -0.5 + 65536 rounds to 65536 (double: 65535)
    {0, "0.20125", 2012},    // float product 2012.5, to the even 2012 (double: 2013)
    {0, "0.25075", 2508},    // float product 2507.5, to the even 2508 (double: 2507)
    {0, "0.20015", 2002},    // float product 2001.5 (the float scaled in double: 2001)
};

TEST(ParameterEncoding, ArithmeticIsSinglePrecision) {
  for (const SingleCase& c : kSingleCases) {
    SCOPED_TRACE(testing::Message() << "row " << c.row << " value " << c.typed);
    EXPECT_EQ(EncodeParameter(c.row, std::stod(c.typed)), c.sent);
  }
}

// The same values typed into the window and written: the module receives the
// single-precision value.
TEST(ParameterEncodingWindow, TypedValueReachesTheModuleInSinglePrecision) {
  ConnectedWindow c;
  frmMain& w = *c.w;
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  std::size_t writes = 0;
  for (const SingleCase& k : kSingleCases) {
    if (!k.sent) continue;
    SCOPED_TRACE(testing::Message() << "row " << k.row << " value " << k.typed);
    QLineEdit* box = w.ui.txtsetValue[k.row];
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, QString::fromLatin1(k.typed));
    ASSERT_EQ(box->text(), QString::fromLatin1(k.typed));
    QTest::mouseClick(w.ui.cmdSet[k.row], Qt::LeftButton);
    ASSERT_TRUE(c.requestsReach(++writes));
    EXPECT_EQ(c.module.sim.Register(4 + k.row), *k.sent);
  }
  EXPECT_TRUE(c.messages.messages().empty());
}

}  // namespace
