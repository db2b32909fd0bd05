/*
 * Tests the address read button and the address change button against a connected window and its
 * simulated module. Helpers append a CRC to hand-made frames and render bytes the way the window
 * shows them in txtState. The fixture's simulator can drop, cut, delay or fail a reply, or put
 * stray bytes on the line. This lets the tests drive split, late, foreign and damaged replies
 * through the window's receive path. Results are judged by the receive event count, the receive
 * threshold, the address boxes and the front lamp.
 */
#include <gtest/gtest.h>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <chrono>
#include <thread>

#include "measure/receive.h"
#include "modbus/crc16.h"
#include "modbus/hex.h"
#include "window_fixture.h"

namespace {

using ByteList = std::vector<std::uint8_t>;

// The CRC is appended low byte first and high byte second, matching the order of the last two
// bytes in the frames used below.
ByteList WithCrc(ByteList bytes) {
  const std::uint16_t crc = Crc16Value(bytes);
  bytes.push_back(static_cast<std::uint8_t>(crc & 0xFF));
  bytes.push_back(static_cast<std::uint8_t>(crc >> 8));
  return bytes;
}

// Formats bytes exactly as the window writes a received line into txtState, so expected state text
// can be built from byte lists.
QString LineOf(const ByteList& bytes) { return QString::fromStdString(ReceivedLine(bytes)); }

// What the module answers "读地址" with when its address is 17.
const ByteList kAddressReply17 = WithCrc(Bytes("FA 25 02 11 00"));

// Mixes a gtest fixture with ConnectedWindow, which supplies the window w, the simulated module,
// the captured message boxes and the request helpers.
class Address : public ::testing::Test, public ConnectedWindow {
 protected:
  // txtCommand holds the hex text of the last frame the window built. Each byte is followed by a
  // space.
  QString sent() const { return w->ui.txtCommand->text(); }
  // from goes into the old-address box and to into the new-address box, then the change is run by
  // clicking.
  void change(const char* from, const char* to) {
    w->ui.txtSetID[0]->setText(QString::fromUtf8(from));
    w->ui.txtSetID[1]->setText(QString::fromUtf8(to));
    w->ui.cmdChangeID->click();
  }
  // The tests use this label's value as the count of receive events the window has handled; each
  // arriving piece adds one.
  int events() const { return w->ui.lblErrCounter->text().toInt(); }
  QString state() const { return w->ui.txtState->toPlainText(); }
  // Sends a request whose own reply is lost, so the test decides what arrives.
  void sendWithoutReply(bool change) {
    // The request count is taken before sending, so requestsReach(before + 1) waits until exactly
    // this request has arrived. DropNext makes the module swallow its answer.
    const auto before = module.sim.Stats().requests;
    module.sim.DropNext();
    if (change) {
      this->change("1", "2");
    } else {
      w->ui.cmdReadAdd->click();
    }
    ASSERT_TRUE(requestsReach(before + 1));
  }
  // Writes bytes unasked and returns once they are on the line, without
  // letting the window read them.
  void writeUnread(const ByteList& bytes) {
    // Stray bytes are counted by the simulator. The loop polls every millisecond for up to three
    // seconds until the count rises.
    const auto before = module.sim.Stats().stray;
    module.sim.SendStray(bytes);
    // Plain sleeps are used instead of processing Qt events, so the window gets no chance to read
    // the bytes while waiting.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (module.sim.Stats().stray == before && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The line hands written bytes to the reading side a moment later.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
};

// The read always goes to station 250 (FA), whatever the station box says, and it does not need an
// old address to be typed. The reply of address 17 must fill both the old-address box and the
// station box.
TEST_F(Address, ReadAsksStation250AndShowsTheAddress) {
  module.sim.SetAddress(17);
  w->ui.txtSetID[0]->setText("");
  w->ui.cmdReadAdd->click();
  // The lamp turns green as soon as the request is sent, before any reply.
  EXPECT_EQ(sent(), "FA 25 02 00 00 01 99 FE ");
  EXPECT_EQ(w->MSComm1.RThreshold(), 6);
  EXPECT_EQ(w->vars.CmdKind, 5);
  EXPECT_EQ(FrontLampName(*w), "imgConnected");
  ASSERT_TRUE(WaitFor([&] { return w->ui.txtSetID[0]->text() == "17"; }));
  EXPECT_EQ(w->ui.txtStationID->text(), "17");
  EXPECT_EQ(lastRequest(), Bytes("FA 25 02 00 00 01 99 FE"));
  EXPECT_TRUE(messages.messages().empty());
}

// With the port closed, the frame is still built and shown and the lamp turns red. No message box
// appears, and after 50 ms nothing has reached the module.
TEST_F(Address, ReadWithThePortClosedShowsTheFrameAndTheRedLamp) {
  w->MSComm1.setPortOpen(false);
  w->ui.cmdReadAdd->click();
  EXPECT_EQ(sent(), "FA 25 02 00 00 01 99 FE ");
  EXPECT_EQ(FrontLampName(*w), "imgNotConnected");
  EXPECT_TRUE(messages.messages().empty());
  QTest::qWait(50);
  EXPECT_EQ(module.sim.Stats().requests, 0u);
}

// The change frame starts with the old station 01 and carries the new address 02 in its sixth
// byte. Once the echo comes back, both boxes show 2. The next single query therefore starts with
// 02, and the reading 415 proves that the module answers at its new address.
TEST_F(Address, ChangeShowsTheNewAddressAndTheNextQueryReachesIt) {
  change("1", "2");
  EXPECT_EQ(sent(), "01 06 0B 00 00 02 0A 2F ");
  EXPECT_EQ(w->vars.RecvThreshold, 6);
  ASSERT_TRUE(WaitFor([&] { return module.sim.Address() == 2; }));
  ASSERT_TRUE(WaitFor([&] { return w->ui.txtStationID->text() == "2"; }));
  EXPECT_EQ(w->ui.txtSetID[0]->text(), "2");

  w->ui.comDoOnce->click();
  EXPECT_TRUE(sent().startsWith("02 03 "));
  ASSERT_TRUE(WaitFor([&] { return w->ui.txtValue[0]->text() == "415"; }));
}

// Checks run in this order: the old address format, then the new address format, then the new
// address range. Each refused case must show exactly one message. 250 gets the message ending in
// "!", while 0, 0.5, -3 and 300 get the one without it. An overflowing old value such as 1e999
// counts as a bad format.
TEST_F(Address, ChecksRunInOrder) {
  const char* const kOld = "你输入的原设备地址格式有误!";
  const char* const kNew = "你输入的目标设备地址格式有误!";
  const char* const kRange = "请指定正确的设备地址，正确值范围为1-249";
  const char* const kRangeBang = "请指定正确的设备地址，正确值范围为1-249!";
  struct Case {
    const char *from, *to, *message;
  };
  const Case cases[] = {
      {"", "", kOld},         {"abc", "x", kOld},       {"1", "", kNew},      {"1", "y", kNew},
      {"1", "0", kRange},     {"1", "0.5", kRange},     {"1", "-3", kRange},  {"0", "300", kRange},
      {"256", "300", kRange}, {"1", "250", kRangeBang}, {"1e999", "2", kOld},
  };
  // Seeded so the test can prove that refused changes leave the state text and command box alone
  // and CmdKind stays 0.
  w->ui.txtState->setPlainText("kept");
  w->ui.txtCommand->setText("kept");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
    messages.clear();
    change(c.from, c.to);
    EXPECT_EQ(messages.texts(), QStringList{QString::fromUtf8(c.message)});
  }
  EXPECT_EQ(w->vars.CmdKind, 0);
  EXPECT_EQ(w->ui.txtState->toPlainText(), "kept");
  EXPECT_EQ(sent(), "kept");
}

// Fractional text is truncated before it becomes a byte: 2.9 becomes 02 and 7.99 becomes 07. Old
// addresses 250 and 255 are accepted, so only the new address is held to 1-249.
TEST_F(Address, AcceptedAddressesBecomeFrameBytes) {
  struct Case {
    const char *from, *to, *frame;
  };
  const Case cases[] = {
      {"1", "249", "01 06 0B 00 00 F9 "},
      {"250", "5", "FA 06 0B 00 00 05 "},
      {"255", "5", "FF 06 0B 00 00 05 "},
      {"2.9", "7.99", "02 06 0B 00 00 07 "},
  };
  // With the module stopped, no reply can arrive between cases and change what is checked.
  module.sim.Stop();  // only the frames matter here
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    change(c.from, c.to);
    EXPECT_TRUE(sent().startsWith(QString::fromUtf8(c.frame))) << sent().toStdString();
    EXPECT_EQ(w->vars.CmdKind, 5);
  }
  EXPECT_TRUE(messages.messages().empty());
}

TEST_F(Address, ChangeWithThePortClosedShowsNoMessage) {
  w->MSComm1.setPortOpen(false);
  change("1", "2");
  EXPECT_EQ(sent(), "01 06 0B 00 00 02 0A 2F ");
  EXPECT_EQ(FrontLampName(*w), "imgNotConnected");
  EXPECT_TRUE(messages.messages().empty());
}

// Each reply is cut after six bytes. The first piece fires an event at threshold 6. The window
// shows the partial line, leaves the station box alone and lowers RThreshold to 1 to wait for the
// rest. When the tail arrives as stray bytes, the whole reply is decoded. The threshold then
// returns to 6 and the event count has risen by two.
TEST_F(Address, ReplyInTwoPiecesIsCollectedAndDecodedWhole) {
  const ByteList changeEcho = Bytes("01 06 0B 00 00 02 0A 2F");
  const struct {
    const char* what;
    bool change;
    ByteList reply;
    const char* address;
  } kCases[] = {
      {"address read", false, kAddressReply17, "17"},
      {"address change", true, changeEcho, "2"},
  };
  module.sim.SetAddress(17);
  int expectedEvents = 0;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    // The module is set back to address 1 so that it accepts the change from 1 to 2.
    if (c.change) module.sim.SetAddress(1);
    w->ui.txtStationID->setText("kept");
    module.sim.CutNext(6);  // the module's own reply, cut after 6 bytes
    if (c.change) {
      change("1", "2");
    } else {
      w->ui.cmdReadAdd->click();
    }
    ASSERT_TRUE(WaitFor([&] { return events() == expectedEvents + 1; }));
    EXPECT_EQ(state(), LineOf(ByteList(c.reply.begin(), c.reply.begin() + 6)));
    EXPECT_EQ(w->ui.txtStationID->text(), "kept");
    EXPECT_EQ(w->MSComm1.RThreshold(), 1) << "armed for the rest";

    module.sim.SendStray(ByteList(c.reply.begin() + 6, c.reply.end()));
    ASSERT_TRUE(WaitFor([&] { return events() == expectedEvents + 2; }));
    expectedEvents += 2;
    EXPECT_EQ(state(), LineOf(c.reply)) << "every byte collected";
    EXPECT_EQ(w->ui.txtStationID->text(), c.address);
    EXPECT_EQ(w->ui.txtSetID[0]->text(), c.address);
    EXPECT_EQ(w->MSComm1.RThreshold(), 6);
    EXPECT_EQ(FrontLampName(*w), "imgConnected");
  }
}

// The window is busy (a message box open, say) while the first piece arrives;
// the tail is already waiting on the line when the first piece is read, and
// must not be thrown away with the "discard waiting input" after reading.
TEST_F(Address, TailAlreadyWaitingWhenTheFirstPieceIsReadIsKept) {
  // The request goes out with its reply dropped, so the test supplies both pieces itself.
  sendWithoutReply(false);
  const ByteList head(kAddressReply17.begin(), kAddressReply17.begin() + 6);
  const ByteList tail(kAddressReply17.begin() + 6, kAddressReply17.end());
  // While the window is held in this handler, the head enters MSComm1's input buffer and the tail
  // is then put on the line unread.
  w->RunHandler([&] {
    module.sim.SendStray(head);
    ASSERT_TRUE(WaitFor([&] { return w->MSComm1.InBufferCount() >= 6; }));
    writeUnread(tail);
  });
  // The event that came due meanwhile, before the window gets to read the tail.
  w->RunHandler([&] {
    ASSERT_TRUE(w->MSComm1.TakeEvent().has_value());
    MSComm1_OnComm(*w);
  });
  ASSERT_TRUE(WaitFor([&] { return w->ui.txtStationID->text() == "17"; }));
  EXPECT_EQ(w->ui.txtSetID[0]->text(), "17");
  EXPECT_EQ(state(), LineOf(kAddressReply17));
  EXPECT_EQ(w->MSComm1.RThreshold(), 6);
}

// Each of these replies is refused. Both boxes keep their seeded text, the lamp stays green, the
// state shows the bytes, and the count rises by one per reply. Only the damaged read reply leaves
// the threshold at 1, because it starts like an address reply that might still be completed.
TEST_F(Address, RepliesThatDoNotCountChangeNoBox) {
  const struct {
    const char* what;
    bool change;
    ByteList reply;
    int threshold;  // 1 while the reply may still be completed
  } kCases[] = {
      {"read: damaged address byte", false,
       [] {
         // The address byte is changed from 0x11 to 0x13 without recomputing the CRC, so the frame
         // no longer checks.
         ByteList damaged = kAddressReply17;
         damaged[3] = 0x13;
         return damaged;
       }(),
       1},
      {"read: foreign function", false, WithCrc(Bytes("FA 03 02 00 11")), 6},
      {"read: late echo of a calibration write", false, Bytes("01 06 0A 04 27 10 D1 EF"), 6},
      {"change: echo of another address", true, Bytes("01 06 0B 00 00 04 8A 2D"), 6},
      {"change: damaged echo", true, Bytes("01 06 0B 00 00 02 0A 2E"), 6},
      {"change: an address read reply", true, kAddressReply17, 6},
  };
  int expectedEvents = 0;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    sendWithoutReply(c.change);
    w->ui.txtSetID[0]->setText("old");
    w->ui.txtStationID->setText("station");
    module.sim.SendStray(c.reply);
    ++expectedEvents;
    ASSERT_TRUE(WaitFor([&] { return events() == expectedEvents; }));
    EXPECT_EQ(state(), LineOf(c.reply));
    EXPECT_EQ(w->ui.txtSetID[0]->text(), "old");
    EXPECT_EQ(w->ui.txtStationID->text(), "station");
    EXPECT_EQ(FrontLampName(*w), "imgConnected") << "the lamp of the send stays";
    EXPECT_EQ(w->MSComm1.RThreshold(), c.threshold);
  }
  EXPECT_TRUE(messages.messages().empty());
}

// The write's echo is held back 200 ms and arrives after the address read has been answered. The
// address shown must stay 1 from the real reply, and CmdKind must stay 5, even after the echo
// lands in the state text.
TEST_F(Address, LateCalibrationEchoIsNoAddress) {
  module.sim.DelayNext(std::chrono::milliseconds(200));
  w->ui.txtsetValue[0]->setText("1.0000");
  w->ui.cmdSet[0]->click();  // its echo 01 06 0A 04 27 10 D1 EF comes late
  w->ui.txtSetID[0]->setText("");
  w->ui.cmdReadAdd->click();
  ASSERT_TRUE(WaitFor([&] { return w->ui.txtSetID[0]->text() == "1"; }));
  ASSERT_TRUE(WaitFor([&] { return state() == LineOf(Bytes("01 06 0A 04 27 10 D1 EF")); }));
  EXPECT_EQ(w->ui.txtSetID[0]->text(), "1");
  EXPECT_EQ(w->ui.txtStationID->text(), "1");
  EXPECT_EQ(w->vars.CmdKind, 5);
}

// An exception reply is five bytes long, one below the threshold of 6. No event fires and nothing
// is shown or changed.
TEST_F(Address, ExceptionReplyStaysBelowTheThresholdAndChangesNothing) {
  w->ui.txtSetID[0]->setText("old");
  module.sim.SetExceptionNext();
  w->ui.cmdReadAdd->click();
  // Five bytes arrive and wait below the threshold of 6.
  ASSERT_TRUE(WaitFor([&] { return w->MSComm1.InBufferCount() == 5; }));
  EXPECT_EQ(events(), 0);
  EXPECT_EQ(state(), "");
  EXPECT_EQ(w->ui.txtSetID[0]->text(), "old");
  EXPECT_EQ(FrontLampName(*w), "imgConnected");
}

// A six-byte piece that starts like an address reply leaves the window waiting at threshold 1. A
// new address read must drop those bytes and decode its own reply alone.
TEST_F(Address, NewRequestDropsAnUnfinishedReply) {
  module.sim.SetAddress(17);
  const ByteList piece = Bytes("FA 25 02 99 99 99");
  sendWithoutReply(false);
  module.sim.SendStray(piece);
  ASSERT_TRUE(WaitFor([&] { return events() == 1; }));
  ASSERT_EQ(w->MSComm1.RThreshold(), 1);

  // A fresh "读地址": its reply is read on its own, not behind the old bytes.
  w->ui.cmdReadAdd->click();
  ASSERT_TRUE(WaitFor([&] { return w->ui.txtSetID[0]->text() == "17"; }));
  EXPECT_EQ(state(), LineOf(kAddressReply17));

  // A reading in between: the next address reply starts afresh too.
  sendWithoutReply(false);
  module.sim.SendStray(piece);
  ASSERT_TRUE(WaitFor([&] { return state() == LineOf(piece); }));
  // The station and the module are both set to 1 so that the single query reaches the module.
  w->ui.txtStationID->setText("1");
  module.sim.SetAddress(1);
  w->ui.comDoOnce->click();
  ASSERT_TRUE(WaitFor([&] { return w->ui.txtValue[0]->text() == "415"; }));
  // Nine reply bytes at three characters each: only the reading's reply, with nothing of the
  // dropped piece in front.
  EXPECT_EQ(state().size(), 3 * 9) << "the reading's reply alone";
  module.sim.SetAddress(17);
  w->ui.txtSetID[0]->setText("");
  w->ui.cmdReadAdd->click();
  ASSERT_TRUE(WaitFor([&] { return w->ui.txtSetID[0]->text() == "17"; }));
  EXPECT_EQ(state(), LineOf(kAddressReply17));
}

}  // namespace
