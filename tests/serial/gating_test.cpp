/*
 * Drives a QtSerialComm against a simulated module on a pseudo-terminal and checks when it raises
 * receive events. Once open and armed, the port holds bytes until the receive threshold is
 * reached, then raises one event that carries all of them. The Gating fixture builds a program
 * directory, links the module as COM3 and logs events the way the window drains them. request()
 * clears waiting input and re-arms the threshold before each frame goes out. Other tests cover a
 * closed port, injected and hang-up events, property checks, device path lookup and the
 * bytesArrived tap.
 */
#include <gtest/gtest.h>

#include "serial/device_path.h"
#include "serial/line_settings.h"
#include "serial/qt_serial_comm.h"
#include "serial/receive_gating.h"
#include "window_fixture.h"

namespace {

// Takes every event the port raises, as the window does, and reads the bytes.
struct EventLog {
  explicit EventLog(SerialComm& port) : port(port) {
    QObject::connect(&port, &SerialComm::eventPending, [this] {
      // Drains every queued event inside one notification. Reading the bytes right at the receive
      // event shows exactly what that event carried.
      while (auto code = this->port.TakeEvent()) {
        codes.push_back(*code);
        if (*code == comEvReceive) reads.push_back(this->port.Input());
      }
    });
  }
  SerialComm& port;
  std::vector<int> codes;
  std::vector<QByteArray> reads;
};

// Turns spaced hex text into raw bytes through Bytes, so frames are written the way the tables
// write them.
QByteArray Raw(const char* hex) {
  const auto b = Bytes(hex);
  return QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
}

class Gating : public ::testing::Test {
 protected:
  // Member order matters. dir must exist before module links ports/com3 into it, and log holds a
  // reference to port, so it must be built after it. Port and line settings are set while the port
  // is still closed.
  Gating() : module(dir, 3), port(dir.path()), log(port) {
    port.setCommPort(3);
    port.setSettings(QStringLiteral("9600,N,8,1"));
  }
  void openArmed() {
    ASSERT_TRUE(port.setPortOpen(true));
    OpenOnComm(port);
  }
  // Empties the input buffer, then sets the threshold to 0 and back to the wanted count to re-arm
  // gating. Only bytes of this request's reply can then count towards the threshold.
  void request(const char* frame, int threshold) {
    port.setInBufferCount(0);
    port.setRThreshold(0);
    port.setRThreshold(threshold);
    port.Output(Raw(frame));
  }
  ProgramDir dir;
  LinkedModule module;
  QtSerialComm port;
  EventLog log;
};

TEST_F(Gating, AfterOpenAStrayByteRaisesOneEvent) {
  openArmed();
  module.sim.SendStray({0x5A});
  ASSERT_TRUE(WaitFor([&] { return !log.codes.empty(); }));
  QTest::qWait(50);
  EXPECT_EQ(log.codes, std::vector<int>{comEvReceive});
  EXPECT_EQ(log.reads.at(0), Raw("5A"));
}

// A read of two registers answers with 5 + 2 × 2 = 9 bytes: station 01, function 03, byte count
// 04, four data bytes, two CRC bytes. A threshold of 9 therefore waits for the whole reply.
TEST_F(Gating, WholeReplyRaisesOneEventWithAllItsBytes) {
  openArmed();
  request("01 03 00 00 00 02 C4 0B", 9);
  ASSERT_TRUE(WaitFor([&] { return !log.codes.empty(); }));
  QTest::qWait(50);
  ASSERT_EQ(log.codes.size(), 1u);
  EXPECT_EQ(log.reads.at(0).size(), 9);
  EXPECT_EQ(log.reads.at(0).left(3), Raw("01 03 04"));
}

TEST_F(Gating, ReplyCutShortOfTheThresholdRaisesNothing) {
  openArmed();
  // The module sends only 8 of the 9 reply bytes. They stay in the buffer and never reach the
  // threshold.
  module.sim.CutNext(8);
  request("01 03 00 00 00 02 C4 0B", 9);
  ASSERT_TRUE(module.sim.WaitForRequests(1, std::chrono::seconds(2)));
  QTest::qWait(150);
  EXPECT_TRUE(log.codes.empty());
  EXPECT_EQ(port.InBufferCount(), 8);
}

TEST_F(Gating, NextRequestDiscardsTheBytesOfTheLastOne) {
  openArmed();
  module.sim.CutNext(8);
  request("01 03 00 00 00 02 C4 0B", 9);
  ASSERT_TRUE(WaitFor([&] { return port.InBufferCount() == 8; }));
  request("01 03 00 00 00 02 C4 0B", 9);
  // The second request clears the 8 stale bytes at once, before any reply arrives, so the event
  // that follows holds 9 bytes, not 17.
  EXPECT_EQ(port.InBufferCount(), 0);
  ASSERT_TRUE(WaitFor([&] { return !log.codes.empty(); }));
  EXPECT_EQ(log.reads.at(0).size(), 9) << "only the second reply's bytes";
}

// A threshold of 0 keeps bytes buffered with no event. Raising it to a count that is already met
// must raise the event without any new byte arriving.
TEST_F(Gating, ThresholdZeroRaisesNoEvents) {
  openArmed();
  port.setRThreshold(0);
  module.sim.SendStray({1, 2, 3});
  ASSERT_TRUE(WaitFor([&] { return port.InBufferCount() == 3; }));
  QTest::qWait(50);
  EXPECT_TRUE(log.codes.empty());
  port.setRThreshold(3);  // armed with the bytes already waiting
  ASSERT_TRUE(WaitFor([&] { return !log.codes.empty(); }));
  EXPECT_EQ(log.reads.at(0), Raw("01 02 03"));
}

// On a closed port, every call returns quietly. No frame reaches the module and no event gets
// queued.
TEST_F(Gating, ClosedPortTakesPrepareAndArmQuietlyAndSendsNothing) {
  EXPECT_FALSE(port.PortOpen());
  port.setInBufferCount(0);
  port.setOutBufferCount(0);
  port.setRThreshold(9);
  port.Output(Raw("01 03 00 00 00 02 C4 0B"));
  EXPECT_TRUE(port.Input().isEmpty());
  QTest::qWait(100);
  EXPECT_EQ(module.sim.Stats().requests, 0u);
  EXPECT_FALSE(port.TakeEvent().has_value());
}

TEST_F(Gating, InjectedLineEventIsRaisedWithItsCode) {
  openArmed();
  // An injected code comes out unchanged, both from TakeEvent and from CommEvent.
  port.InjectEvent(1004);
  ASSERT_TRUE(WaitFor([&] { return !log.codes.empty(); }));
  EXPECT_EQ(log.codes, std::vector<int>{1004});
  EXPECT_EQ(port.CommEvent(), 1004);
}

TEST_F(Gating, HangUpRaisesOneEventAndClosesThePort) {
  openArmed();
  module.sim.HangUp();
  ASSERT_TRUE(WaitFor([&] { return !log.codes.empty(); }));
  QTest::qWait(300);  // a flood of repeated reports would show here
  EXPECT_EQ(log.codes, std::vector<int>{comEvCD});
  EXPECT_FALSE(port.PortOpen());
}

// Port numbers must lie in 1..255 and can change only while the port is closed. Settings accept
// only the listed rates from 110 to 28800, so 38400 is refused as well.
TEST(PortProperties, RefusesWhatNoPortTakes) {
  ProgramDir dir;
  LinkedModule module(dir, 3);
  QtSerialComm port(dir.path());
  for (int bad : {0, -1, 256, 1000})
    EXPECT_FALSE(port.setCommPort(static_cast<qint16>(bad))) << bad;
  EXPECT_TRUE(port.setCommPort(255));
  EXPECT_TRUE(port.setCommPort(3));
  ASSERT_TRUE(port.setPortOpen(true));
  EXPECT_FALSE(port.setCommPort(4)) << "the port number is set only while closed";
  EXPECT_EQ(port.CommPort(), 3);
  for (const char* bad : {"0,N,8,1", "2401,N,8,1", "-9600,N,8,1", "38400,N,8,1", "9600", "abc"})
    EXPECT_FALSE(port.setSettings(QString::fromUtf8(bad))) << bad;
  // Settings() must give back exactly the text that was set, for each accepted rate.
  for (int rate : {110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 28800}) {
    EXPECT_TRUE(port.setSettings(LineSettingsText(static_cast<qint16>(rate)))) << rate;
    EXPECT_EQ(port.Settings(), LineSettingsText(static_cast<qint16>(rate)));
  }
  ASSERT_TRUE(port.setSettings(QStringLiteral("19200,N,8,1")));
  EXPECT_EQ(LineBaudRate(module.sim), 19200) << "settings apply to an open port at once";
}

TEST(DevicePath, PortsFolderComesFirst) {
  ProgramDir dir;
  dir.linkPort(7, "/dev/null");
  EXPECT_EQ(ResolvePortDevice(dir.path(), 7), dir.path() + "/ports/com7");
  EXPECT_TRUE(ResolvePortDevice(dir.path(), 200).startsWith("/dev/tty"));
  // With no link in ports, port N falls back to the plain serial device numbered N - 1, so 200
  // gives ttyS199.
  EXPECT_EQ(ResolvePortDevice(dir.path(), 200), "/dev/ttyS199")
      << "none exists: the plain serial device";
}

}  // namespace

namespace {

// The tap sees every byte once, also those that never reach the threshold,
// and takes none of them away from Input.
TEST_F(Gating, TapSeesEveryByteOnceAndTakesNothingAway) {
  // The tap is connected before opening, so it sees bytes from the very first one.
  QByteArray tapped;
  QObject::connect(&port, &SerialComm::bytesArrived,
                   [&](const QByteArray& bytes) { tapped += bytes; });
  openArmed();

  module.sim.SetExceptionNext();  // five bytes: below the threshold of 9
  request("01 03 00 00 00 02 C4 0B", 9);
  ASSERT_TRUE(WaitFor([&] { return tapped.size() == 5; }));
  QTest::qWait(50);
  EXPECT_TRUE(log.codes.empty());
  // An exception reply sets the high bit on the function code, turning 03 into 0x83. The five
  // bytes stay below the threshold and raise no event.
  EXPECT_EQ(tapped.at(1), char(0x83));

  request("01 03 00 00 00 02 C4 0B", 9);  // discards the five, taps the nine
  ASSERT_TRUE(WaitFor([&] { return !log.codes.empty(); }));
  QTest::qWait(50);
  ASSERT_EQ(log.reads.size(), 1u);
  EXPECT_EQ(log.reads.at(0).size(), 9);
  // 5 discarded bytes plus the 9 of the second reply give 14. The tail after the first five must
  // match what Input returned.
  EXPECT_EQ(tapped.size(), 14);
  EXPECT_EQ(tapped.mid(5), log.reads.at(0));
}

}  // namespace
