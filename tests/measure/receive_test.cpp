/*
 * Checks how the window handles what comes back on the port after a query: which value box each
 * register fills and in what format, which replies are refused, and how the event counter and the
 * lamp react. Each test sends a single query and lets the simulated module answer, delay, drop or
 * corrupt the reply, or replace it. It then waits on the event counter, since the reply is handled
 * on a later receive event. A refused reply still counts its event and is shown in hex, but it
 * changes no box and leaves the lamp yellow.
 */
#include <gtest/gtest.h>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <limits>

#include "modbus/crc16.h"
#include "window_fixture.h"

namespace {

// Appends the CRC-16 low byte first, the order a Modbus RTU frame carries it, so a case fails only
// on what it changes on purpose.
std::vector<std::uint8_t> WithCrc(std::vector<std::uint8_t> bytes) {
  const std::uint16_t crc = Crc16Value(bytes);
  bytes.push_back(static_cast<std::uint8_t>(crc & 0xFF));
  bytes.push_back(static_cast<std::uint8_t>(crc >> 8));
  return bytes;
}

class Receive : public ::testing::Test, public ConnectedWindow {
 protected:
  QStringList boxes() const {
    QStringList texts;
    for (auto* box : w->ui.txtValue) texts << box->text();
    return texts;
  }
  // Sends a query whose own reply is lost, so the test decides what arrives.
  void queryWithoutReply() {
    const auto before = module.sim.Stats().requests;
    // Waiting for the request count makes sure the query went out before the test sends its own
    // bytes.
    module.sim.DropNext();
    w->ui.comDoOnce->click();
    ASSERT_TRUE(requestsReach(before + 1));
  }
  int events() const { return w->ui.lblErrCounter->text().toInt(); }
};

TEST_F(Receive, SevenRegistersFillAllFourBoxesWithTheirFormats) {
  // Even registers hold 0xFFFF and odd ones 0x1234. The boxes take registers 0, 2, 4 and 6 and
  // divide by 1, 100, 10000 and 100, so 65535 shows as 65535, 655.35, 6.5535 and 655.35.
  for (int r = 0; r < 7; ++r) module.sim.SetRegister(r, r % 2 ? 0x1234 : 0xFFFF);
  w->ui.txtDataLength->setText("7");
  w->ui.comDoOnce->click();
  ASSERT_TRUE(WaitFor([&] { return events() == 1; }));
  EXPECT_EQ(boxes(), (QStringList{"65535", "655.35", "6.5535", "655.35"}));
  EXPECT_EQ(w->ui.txtState->toPlainText().count(" 12 34"), 3) << "odd registers only shown";

  // Zeros show each box's fixed decimals: 0, 0.00, 0.0000 and 0.00.
  for (int r = 0; r < 7; ++r) module.sim.SetRegister(r, 0);
  w->ui.comDoOnce->click();
  ASSERT_TRUE(WaitFor([&] { return events() == 2; }));
  EXPECT_EQ(boxes(), (QStringList{"0", "0.00", "0.0000", "0.00"}));
}

TEST_F(Receive, DataLengthTwoRefreshesTheCarbonDioxideBoxOnly) {
  for (auto* box : w->ui.txtValue) box->setText("old");
  module.sim.SetRegister(0, 450);
  // The default data length of 2 reads registers 0 and 1, which reach only the first box.
  w->ui.comDoOnce->click();
  ASSERT_TRUE(WaitFor([&] { return events() == 1; }));
  EXPECT_EQ(boxes(), (QStringList{"450", "old", "old", "old"}));
}

TEST_F(Receive, StartAddressShiftsTheBoxes) {
  w->ui.txtStartID->setText("2");  // registers 2 and 3: the temperature pair
  w->ui.comDoOnce->click();
  ASSERT_TRUE(WaitFor([&] { return events() == 1; }));
  // The box index is the start register halved, so register 2 fills box 1, and its default value
  // shows with that box's two decimals.
  EXPECT_EQ(boxes(), (QStringList{"0", "25.12", "0", "0"}));

  // The box comes from the start register sent, not from what the start box
  // holds when the reply arrives: typing there meanwhile moves nothing.
  module.sim.SetRegister(2, 3000);
  // Holding the reply 200 ms lets the start field change before the reply arrives.
  module.sim.DelayNext(std::chrono::milliseconds(200));
  w->ui.comDoOnce->click();
  w->ui.txtStartID->setText("abc");
  ASSERT_TRUE(WaitFor([&] { return events() == 2; }));
  EXPECT_EQ(boxes(), (QStringList{"0", "30.00", "0", "0"}));

  module.sim.SetRegister(0, 777);
  module.sim.DelayNext(std::chrono::milliseconds(200));
  w->ui.txtStartID->setText("0");
  w->ui.comDoOnce->click();
  // Start 0 went out, so 777 lands in box 0 although the field now says 10.
  w->ui.txtStartID->setText("10");
  ASSERT_TRUE(WaitFor([&] { return events() == 3; }));
  EXPECT_EQ(boxes(), (QStringList{"777", "30.00", "0", "0"}));

  // Offset 5 points past the last box: the value is dropped.
  w->ui.txtStartID->setText("10");
  // This reply still counts its event even though its value fills no box.
  w->ui.comDoOnce->click();
  ASSERT_TRUE(WaitFor([&] { return events() == 4; }));
  EXPECT_EQ(boxes(), (QStringList{"777", "30.00", "0", "0"}));
}

TEST_F(Receive, DamagedOrForeignRepliesChangeNoBoxAndLeaveTheYellowLamp) {
  struct Case {
    const char* what;
    const char* dataLength;
    std::vector<std::uint8_t> reply;
  };
  // Each case is one whole event. A frame with a correct CRC is still refused when its station,
  // its function or its byte count fails to match the query, or when it is longer than its byte
  // count says.
  const Case cases[] = {
      {"wrong CRC", "2", Bytes("01 03 04 00 64 00 00 00 00")},
      {"another station", "2", WithCrc(Bytes("02 03 04 00 64 00 00"))},
      {"another station, one register", "1", WithCrc(Bytes("02 03 02 00 64"))},
      {"another function", "2", WithCrc(Bytes("01 04 04 00 64 00 00"))},
      {"byte count not asked for", "1", WithCrc(Bytes("01 03 04 00 64 00 00"))},
      {"longer than its byte count", "2", WithCrc(Bytes("01 03 02 00 64 00 00"))},
  };
  int expectedEvents = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    w->ui.txtDataLength->setText(QString::fromUtf8(c.dataLength));
    // The query's own reply is dropped, so the stray bytes are the only answer.
    queryWithoutReply();
    module.sim.SendStray(c.reply);
    ++expectedEvents;
    ASSERT_TRUE(WaitFor([&] { return events() == expectedEvents; }));
    EXPECT_EQ(w->ui.txtValue[0]->text(), "0");
    EXPECT_EQ(FrontLampName(*w), "ImgYellow");
    // Every byte is shown anyway, as a blank and two hex digits.
    EXPECT_EQ(w->ui.txtState->toPlainText().size(), 3 * static_cast<int>(c.reply.size()));
  }
}

TEST_F(Receive, CorruptedReplyFromTheModuleIsNotShownAsAReading) {
  module.sim.CorruptNext();
  w->ui.comDoOnce->click();
  ASSERT_TRUE(WaitFor([&] { return events() == 1; }));
  EXPECT_EQ(w->ui.txtValue[0]->text(), "0");
  EXPECT_EQ(FrontLampName(*w), "ImgYellow");
}

TEST_F(Receive, ExceptionReplyIsNoReading) {
  // Five bytes reach only the threshold of a query for no registers.
  w->ui.txtDataLength->setText("0");
  // A Modbus exception reply carries the function with its high bit set (0x83) and is five bytes
  // long.
  module.sim.SetExceptionNext();
  w->ui.comDoOnce->click();
  ASSERT_TRUE(WaitFor([&] { return events() == 1; }));
  EXPECT_EQ(w->ui.txtState->toPlainText().mid(0, 6), " 01 83");
  EXPECT_EQ(w->ui.txtValue[0]->text(), "0");
  EXPECT_EQ(FrontLampName(*w), "ImgYellow");
}

TEST_F(Receive, LateMeasurementReplyNeverLandsInAParameterBox) {
  // The measurement reply is held 200 ms, so the parameter read is sent and answered before it.
  module.sim.DelayNext(std::chrono::milliseconds(200));
  w->ui.comDoOnce->click();
  w->ui.cmdREAD[1]->click();  // answered at once with 250
  ASSERT_TRUE(WaitFor([&] { return events() == 1; }));
  EXPECT_EQ(w->ui.txtsetValue[1]->text(), "250");
  ASSERT_TRUE(WaitFor([&] { return events() == 2; }));  // the late nine bytes
  // The late nine bytes arrive after the parameter read, and they change neither the parameter box
  // nor the measurement box.
  EXPECT_EQ(w->ui.txtsetValue[1]->text(), "250");
  EXPECT_EQ(w->ui.txtValue[0]->text(), "0");
}

TEST_F(Receive, LineEventOnlyAdvancesTheCounter) {
  w->ui.comDoOnce->click();
  ASSERT_TRUE(WaitFor([&] { return events() == 1; }));
  const QString line = w->ui.txtState->toPlainText();
  // The red lamp is raised by hand, so a repaint by the line event would show.
  w->ui.imgNotConnected->raise();
  w->MSComm1.InjectEvent(1004);  // a framing error
  ASSERT_TRUE(WaitFor([&] { return events() == 2; }));
  EXPECT_EQ(w->ui.txtState->toPlainText(), line);
  EXPECT_EQ(FrontLampName(*w), "imgNotConnected");
  EXPECT_EQ(w->ui.txtValue[0]->text(), "415");
}

TEST_F(Receive, BytesBeforeAnyRequestAreShownAndDecodeNothing) {
  module.sim.SendStray({0x01, 0x03, 0x02, 0x00, 0x64});
  ASSERT_TRUE(WaitFor([&] { return !w->ui.txtState->toPlainText().isEmpty(); }));
  // CmdKind 0 is what it holds with no query sent, and with it the bytes are only shown.
  EXPECT_EQ(w->vars.CmdKind, 0);
  EXPECT_EQ(w->ui.txtValue[0]->text(), "0");
  EXPECT_EQ(FrontLampName(*w), "imgConnected");
}

TEST_F(Receive, EventCounterStopsAtItsLargestValue) {
  // Starting one below the largest qint32, two events must stop at the largest value rather than
  // wrap.
  w->vars.RecvCount = std::numeric_limits<qint32>::max() - 1;
  w->MSComm1.InjectEvent(1004);
  w->MSComm1.InjectEvent(1004);
  ASSERT_TRUE(WaitFor([&] { return w->ui.lblErrCounter->text() == "2147483647"; }));
  // A short wait lets any further handling run before the final checks.
  QTest::qWait(20);
  EXPECT_EQ(w->vars.RecvCount, std::numeric_limits<qint32>::max());
  EXPECT_EQ(w->ui.lblErrCounter->text(), "2147483647");
}

}  // namespace
