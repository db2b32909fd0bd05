/*
 * Tests the parameter rows. cmdREAD[row] reads one register and cmdSet[row] writes the value that
 * EncodeParameter makes of the typed text. The checks cover the frame shown in txtCommand, the
 * receive threshold, CmdKind, ParamIndex, the lamp, the messages for refused input, the rule for
 * broadcasting to station 0, and round trips through the simulated module's registers 4 plus row.
 */
#include <gtest/gtest.h>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "device/parameter_encoding.h"
#include "window_fixture.h"

namespace {

// Adds only a reader for the frame text to the connected window fixture.
class Calibration : public ::testing::Test, public ConnectedWindow {
 protected:
  QString sent() const { return w->ui.txtCommand->text(); }
};

// Row 0 reads register 4 with a threshold of 7. The lamp is yellow while the read waits and green
// once the reply is in. Row 1 reads register 5. Its reply word 00 FA is shown as 250.
TEST_F(Calibration, ReadAsksForOneRegisterAndShowsItInItsRow) {
  w->ui.cmdREAD[0]->click();
  EXPECT_EQ(sent(), "01 03 00 04 00 01 C5 CB ");
  EXPECT_EQ(w->MSComm1.RThreshold(), 7);
  EXPECT_EQ(w->vars.CmdKind, 2);
  EXPECT_EQ(w->vars.ParamIndex, 0);
  EXPECT_EQ(FrontLampName(*w), "ImgYellow");
  ASSERT_TRUE(WaitFor([&] { return FrontLampName(*w) == "imgConnected"; }));
  EXPECT_EQ(w->ui.txtsetValue[0]->text(), "1.0000");

  w->ui.cmdREAD[1]->click();
  ASSERT_TRUE(WaitFor([&] { return w->ui.txtsetValue[1]->text() == "250"; }));
  EXPECT_EQ(lastRequest(), Bytes("01 03 00 05 00 01 94 0B"));
  EXPECT_EQ(w->ui.txtState->toPlainText().left(15), " 01 03 02 00 FA");
}

// The read register is start + 4 + row, so start 10 and row 1 give 0x0F. The function code comes
// from txtFunID. An empty station gives 00.
TEST_F(Calibration, ReadTakesFunctionAndStartFromTheQuerySettings) {
  w->ui.txtStartID->setText("10");
  w->ui.txtFunID->setText("4");
  w->ui.cmdREAD[1]->click();
  EXPECT_TRUE(sent().startsWith("01 04 00 0F 00 01 "));
  w->ui.txtStationID->setText("");
  w->ui.cmdREAD[1]->click();
  EXPECT_TRUE(sent().startsWith("00 04 00 0F 00 01 ")) << "a read to no station goes to 0";
  w->ui.txtStationID->setText("1");
  w->ui.txtsetValue[1]->setText("5");
  w->ui.cmdSet[1]->click();
  EXPECT_TRUE(sent().startsWith("01 06 0A 05 00 05 ")) << "writes always go to 0x0A04 + row";
}

// With the port closed, a read reports an error and turns the lamp red. It clears PortReady and
// records ParamIndex 1 before the port check. CmdKind is left alone and no frame text is written.
TEST_F(Calibration, ReadWithThePortClosedIsReported) {
  w->MSComm1.setPortOpen(false);
  w->ui.txtCommand->setText("kept");
  w->ui.cmdREAD[1]->click();
  EXPECT_EQ(messages.texts(), QStringList{"打开串口出错，请确定串口是否已被占用"});
  EXPECT_EQ(FrontLampName(*w), "imgNotConnected");
  EXPECT_FALSE(w->vars.PortReady);
  EXPECT_EQ(w->vars.CmdKind, 0) << "left as it was";
  EXPECT_EQ(w->vars.ParamIndex, 1);
  EXPECT_EQ(sent(), "kept");
}

TEST(ParameterEncoding, TypedValuesBecomeRegisterValues) {
  struct Case {
    int row;
    double typed;
    std::optional<std::uint16_t> sent;
  };
  const Case cases[] = {
      {0, 1.0, 10000},    {0, 5.0, 50000}, {0, 1.2345, 12345}, {0, 0.2, 2000},      {1, -1, 0xFFFF},
      {1, 65535, 0xFFFF}, {1, 7000, 7000}, {1, 2.5, 2},        {1, 3.5, 4},         {1, -65535, 1},
      {1, 65536, {}},     {1, -65536, {}}, {0, 7, {}},         {1, -0.3, {}},       {1, -0.5, {}},
      {1, -0.6, 65535},   {2, 4, 4},       {0, 6.5535, 65535}, {0, -0.0001, 65535}, {1, 1e300, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << c.row << " value " << c.typed);
    EXPECT_EQ(EncodeParameter(c.row, c.typed), c.sent);
  }
}

// A write goes to register 0A04 + row with CmdKind 3 and threshold 6. The lamp turns green as soon
// as the frame is sent.
TEST_F(Calibration, WriteSendsTheEncodedValue) {
  struct Case {
    int row;
    const char* typed;
    const char* frame;
  };
  const Case cases[] = {
      {0, "1.0000", "01 06 0A 04 27 10 D1 EF "}, {0, "5.0000", "01 06 0A 04 C3 50 "},
      {1, "-1", "01 06 0A 05 FF FF "},           {1, "65535", "01 06 0A 05 FF FF "},
      {1, "7000", "01 06 0A 05 1B 58 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    w->ui.txtsetValue[c.row]->setText(QString::fromUtf8(c.typed));
    w->ui.cmdSet[c.row]->click();
    EXPECT_TRUE(sent().startsWith(QString::fromUtf8(c.frame))) << sent().toStdString();
    EXPECT_EQ(w->vars.CmdKind, 3);
    EXPECT_EQ(w->MSComm1.RThreshold(), 6);
    EXPECT_EQ(FrontLampName(*w), "imgConnected") << "green as soon as it is sent";
  }
  EXPECT_TRUE(messages.messages().empty());
}

// The value is checked before the station, so an empty value with an empty station gets the value
// message. Unlike reads, writes refuse an empty station. Nothing reaches the module.
TEST_F(Calibration, RefusedWritesSendNothingAndChangeNothing) {
  struct Case {
    int row;
    const char *typed, *station, *message;
  };
  const Case cases[] = {
      {0, "65536", "1", "你输入的值有误!"},
      {1, "-65536", "1", "你输入的值有误!"},
      {0, "7", "1", "你输入的值有误!"},
      {1, "-0.3", "1", "你输入的值有误!"},
      {1, "abc", "1", "你输入的值有误!"},
      {1, "", "", "你输入的值有误!"},
      {1, "5", "", "你输入的设备地址格式有误!"},
      {1, "5", "300", "你输入的设备地址格式有误!"},
      {1, "5", "-1", "你输入的设备地址格式有误!"},
      {1, "5", "x", "你输入的设备地址格式有误!"},
  };
  w->ui.txtState->setPlainText("kept");
  w->ui.txtCommand->setText("kept");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.typed << " to " << c.station);
    messages.clear();
    w->ui.txtsetValue[c.row]->setText(QString::fromUtf8(c.typed));
    w->ui.txtStationID->setText(QString::fromUtf8(c.station));
    w->ui.cmdSet[c.row]->click();
    EXPECT_EQ(messages.texts(), QStringList{QString::fromUtf8(c.message)});
  }
  EXPECT_EQ(w->vars.CmdKind, 0);
  EXPECT_EQ(w->ui.txtState->toPlainText(), "kept");
  EXPECT_EQ(sent(), "kept");
  QTest::qWait(50);
  EXPECT_EQ(module.sim.Stats().requests, 0u);
}

// Station 0 reaches every module on the bus: a write goes there only when the
// station is zero written as zero, not a typo that floors to it.
TEST_F(Calibration, OnlyAZeroTypedAsZeroBroadcastsAWrite) {
  // Real mouse and key input needs a shown, exposed window. Ctrl+A selects the whole station text
  // so the typed characters replace it.
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
  const struct {
    const char* station;
    bool sent;
  } kCases[] = {
      {"0", true},    {"00", true},      {" 0 ", true}, {"0.0", true},
      {"0.5", false}, {"0.99", false},   {"-0", false}, {"+0", false},
      {"0e0", false}, {"1e-999", false}, {"0.", false}, {"-0.5", false},
  };
  std::size_t broadcasts = 0;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.station);
    messages.clear();
    w->ui.txtCommand->setText("kept");
    QTest::mouseClick(w->ui.txtStationID, Qt::LeftButton);
    QTest::keyClick(w->ui.txtStationID, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w->ui.txtStationID, QString::fromUtf8(c.station));
    ASSERT_EQ(w->ui.txtStationID->text(), QString::fromUtf8(c.station));
    QTest::mouseClick(w->ui.cmdSet[1], Qt::LeftButton);
    if (c.sent) {
      ++broadcasts;
      EXPECT_TRUE(messages.messages().empty());
      EXPECT_TRUE(sent().startsWith("00 06 0A 05 ")) << sent().toStdString();
    } else {
      EXPECT_EQ(messages.texts(), QStringList{"你输入的设备地址格式有误!"});
      EXPECT_EQ(sent(), "kept");
    }
  }
  // Every accepted broadcast, and nothing else, reaches the module, and every frame it received
  // starts with station 0.
  ASSERT_TRUE(requestsReach(broadcasts));
  QTest::qWait(50);
  EXPECT_EQ(module.sim.Stats().requests, broadcasts);
  for (const auto& frame : module.sim.ReceivedFrames()) EXPECT_EQ(frame[0], 0x00);
}

TEST_F(Calibration, StationZeroTypedOnPurposeIsSent) {
  w->ui.txtStationID->setText("0");
  w->ui.cmdSet[1]->click();
  EXPECT_TRUE(sent().startsWith("00 06 0A 05 00 00 "));
  EXPECT_TRUE(messages.messages().empty());
}

// A write with the port closed shows no message, unlike a read. PortReady stays true and the frame
// is still shown.
TEST_F(Calibration, WriteWithThePortClosedShowsNoMessage) {
  w->MSComm1.setPortOpen(false);
  w->ui.txtsetValue[0]->setText("1.0000");
  w->ui.cmdSet[0]->click();
  EXPECT_TRUE(messages.messages().empty());
  EXPECT_EQ(FrontLampName(*w), "imgNotConnected");
  EXPECT_EQ(w->vars.CmdKind, 3);
  EXPECT_TRUE(w->vars.PortReady) << "keeps its value";
  EXPECT_EQ(sent(), "01 06 0A 04 27 10 D1 EF ");
}

// 1.2345 is stored as 12345 in register 4 and reads back as 1.2345. In row 1, 300 goes into
// register 5 and reads back unchanged.
TEST_F(Calibration, WrittenScaleFactorReadsBack) {
  w->ui.txtsetValue[0]->setText("1.2345");
  w->ui.cmdSet[0]->click();
  ASSERT_TRUE(requestsReach(1));
  ASSERT_TRUE(WaitFor([&] { return module.sim.Register(4) == 12345; }));
  w->ui.txtsetValue[0]->setText("");
  w->ui.cmdREAD[0]->click();
  ASSERT_TRUE(WaitFor([&] { return w->ui.txtsetValue[0]->text() == "1.2345"; }));

  w->ui.txtsetValue[1]->setText("300");
  w->ui.cmdSet[1]->click();
  ASSERT_TRUE(WaitFor([&] { return module.sim.Register(5) == 300; }));
  w->ui.cmdREAD[1]->click();
  ASSERT_TRUE(WaitFor([&] { return w->ui.txtsetValue[1]->text() == "300"; }));
}

// Row 2 is hidden in the window, yet clicking it in code still reads register 6, where the module
// holds 725.
TEST_F(Calibration, HiddenGainRowWorksFromCode) {
  w->ui.cmdREAD[2]->click();
  EXPECT_TRUE(sent().startsWith("01 03 00 06 00 01 "));
  ASSERT_TRUE(WaitFor([&] { return w->ui.txtsetValue[2]->text() == "725"; }));
}

}  // namespace
