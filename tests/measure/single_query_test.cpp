/*
 * Checks the single-query button. It reads station, function, start and count from four fields and
 * refuses the first one that fails. Otherwise it sends the frame, shows it in hex, sets the
 * receive threshold and turns the lamp yellow until the reply is decoded. The default fields give
 * station 1, function 3, start 0 and two registers. The cases below fix how fractions, signs,
 * blanks and out-of-range values become frame bytes.
 */
#include <gtest/gtest.h>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "window_fixture.h"

namespace {

class SingleQuery : public ::testing::Test, public ConnectedWindow {
 protected:
  void query() { w->ui.comDoOnce->click(); }
  void settings(const char* station, const char* function, const char* start, const char* count) {
    w->ui.txtStationID->setText(QString::fromUtf8(station));
    w->ui.txtFunID->setText(QString::fromUtf8(function));
    w->ui.txtStartID->setText(QString::fromUtf8(start));
    w->ui.txtDataLength->setText(QString::fromUtf8(count));
  }
};

TEST_F(SingleQuery, StartUpSettingsSendTheFrameAndShowTheReading) {
  query();
  // Station 1, function 3, start 0 and count 2 are followed by the CRC C4 0B, each byte written as
  // two hex digits and a blank. HiByte and LoByte keep the two CRC bytes in the order sent.
  EXPECT_EQ(w->ui.txtCommand->text(), "01 03 00 00 00 02 C4 0B ");
  // The threshold is 5 bytes plus 2 per register: 5 + 2 × 2 = 9.
  EXPECT_EQ(w->MSComm1.RThreshold(), 9);
  EXPECT_EQ(w->vars.RecvThreshold, 9);
  EXPECT_EQ(w->vars.CmdKind, 1);
  EXPECT_EQ(w->vars.HiByte, 0xC4);
  EXPECT_EQ(w->vars.LoByte, 0x0B);
  EXPECT_EQ(FrontLampName(*w), "ImgYellow");
  EXPECT_TRUE(w->ui.txtState->toPlainText().isEmpty());

  // Register 0 holds 0x019F, which is 415, and register 1 holds 0.
  ASSERT_TRUE(WaitFor([&] { return w->ui.txtValue[0]->text() == "415"; }));
  EXPECT_EQ(lastRequest(), Bytes("01 03 00 00 00 02 C4 0B"));
  EXPECT_TRUE(w->ui.txtState->toPlainText().startsWith(" 01 03 04 01 9F 00 00 "));
  EXPECT_EQ(w->ui.txtState->toPlainText().size(), 27) << "nine pairs, a blank before each";
  EXPECT_EQ(FrontLampName(*w), "imgConnected");
  EXPECT_EQ(w->ui.lblErrCounter->text(), "1") << "one receive event for the whole reply";
  EXPECT_TRUE(messages.messages().empty());
}

TEST_F(SingleQuery, ChecksRunInOrderAndStopAtTheFirstFailure) {
  struct Case {
    const char *station, *function, *start, *count, *message;
  };
  // The checks run station, function, count, start, then the count's range. With both start and
  // count bad, the count's message comes first, and 8 passes every format check only to fail the
  // range.
  const Case cases[] = {
      {"", "x", "x", "x", "你输入的设备地址格式有误!"},
      {"abc", "3", "0", "2", "你输入的设备地址格式有误!"},
      {"1", "", "x", "x", "你输入的功能码格式有误!"},
      {"1", "3", "x", "", "你输入的数据长度格式有误!"},
      {"1", "3", "", "2", "你输入的起始地址格式有误!"},
      {"1", "3", "0", "8", "你输入的数据长度格式有误,正确的值应该为1-7!"},
      {"1", "3", "0", "1e999", "你输入的数据长度格式有误!"},
  };
  // Marker texts show that a refused query writes neither the reply line nor the command line.
  w->ui.txtState->setPlainText("kept");
  w->ui.txtCommand->setText("kept");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    messages.clear();
    settings(c.station, c.function, c.start, c.count);
    query();
    EXPECT_EQ(messages.texts(), QStringList{QString::fromUtf8(c.message)});
    EXPECT_EQ(messages.messages()[0].title, "二氧化碳传感器工具软件");
  }
  EXPECT_EQ(w->ui.txtState->toPlainText(), "kept");
  EXPECT_EQ(w->ui.txtCommand->text(), "kept");
  EXPECT_EQ(w->vars.CmdKind, 0);
  QTest::qWait(50);
  EXPECT_EQ(module.sim.Stats().requests, 0u);
}

TEST_F(SingleQuery, ValuesBecomeFrameBytes) {
  struct Case {
    const char *station, *function, *start, *count, *frame;
    int threshold;
  };
  // Count 7.9 becomes 7 and station 2.9 becomes 2, while function 3.5 becomes 4 and 2.5 becomes 2.
  // A station of 300 goes out as 0. Blanks, a plus sign, an exponent and a bare or trailing point
  // all read as numbers. Each threshold is 5 + 2 × count, so 19 for 7.
  const Case cases[] = {
      {"1", "3", "0", "7.9", "01 03 00 00 00 07", 19},
      {"1", "3", "0", "0", "01 03 00 00 00 00", 5},
      {"1", "3", "0", "-1", "01 03 00 00 00 00", 5},  // does not fit: 0 goes out
      {"300", "3", "0", "2", "00 03 00 00 00 02", 9},
      {"1", "3.5", "0", "2", "01 04 00 00 00 02", 9},
      {"1", "2.5", "0", "2", "01 02 00 00 00 02", 9},
      {"2.9", "3", "4.5", "1", "02 03 00 04 00 01", 7},
      {" +1 ", "3e0", ".5", "2.", "01 03 00 00 00 02", 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    settings(c.station, c.function, c.start, c.count);
    query();
    EXPECT_TRUE(w->ui.txtCommand->text().startsWith(QString::fromUtf8(c.frame)));
    EXPECT_EQ(w->MSComm1.RThreshold(), c.threshold);
    // Eight bytes at three characters each make 24, CRC included.
    EXPECT_EQ(w->ui.txtCommand->text().size(), 24);
  }
  EXPECT_TRUE(messages.messages().empty());
}

TEST_F(SingleQuery, ClosedPortIsReportedAndNothingIsSent) {
  w->ui.comDoOnce->click();
  ASSERT_TRUE(WaitFor([&] { return w->ui.txtValue[0]->text() == "415"; }));
  const QString sentLine = w->ui.txtCommand->text();
  // The port closes only after a good query, so the command line has a sent frame to keep.
  w->MSComm1.setPortOpen(false);
  w->ui.txtState->setPlainText("old");
  query();
  EXPECT_EQ(messages.texts(), QStringList{"打开串口出错，请确定串口是否已被占用"});
  // The reply line is cleared although nothing is sent.
  EXPECT_TRUE(w->ui.txtState->toPlainText().isEmpty());
  EXPECT_EQ(FrontLampName(*w), "imgNotConnected");
  EXPECT_FALSE(w->vars.PortReady);
  EXPECT_EQ(w->ui.txtCommand->text(), sentLine);
  EXPECT_EQ(module.sim.Stats().requests, 1u);
}

}  // namespace
